#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vexa::test {

/// The user and group "nobody", who own nothing on the machine.
constexpr uid_t kUnprivilegedId = 65534;

namespace detail {

// The child's exit code when it could not stop being root.
constexpr int kCannotDropRoot = 77;

/// Gives `folder` and everything in it to nobody; false when any of it could not be given.
inline bool giveToUnprivileged(const std::string& folder)
{
    std::error_code ignored;
    bool given = ::lchown(folder.c_str(), kUnprivilegedId, kUnprivilegedId) == 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        given = ::lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId) == 0 && given;
    return given;
}

} // namespace detail

/// Runs `work`, which may use EXPECT and ASSERT, as a user without privileges. Root reads and
/// writes every file whatever its mode, so as root `work` runs in a child process that first
/// gives `ownFolders` (with everything in them) to nobody and then becomes nobody; the child
/// prints its own failures and its exit code fails the test. Any other user runs `work` right
/// here. The test is skipped, saying why, when root cannot become another user.
inline void runUnprivileged(const std::vector<std::string>& ownFolders, const std::function<void()>& work)
{
    if (::geteuid() != 0) {
        work();
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const std::string& folder : ownFolders)
            EXPECT_TRUE(detail::giveToUnprivileged(folder)) << folder << " could not be given to nobody";
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0)
            ::_exit(detail::kCannotDropRoot);
        work();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child ended on signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == detail::kCannotDropRoot)
        GTEST_SKIP() << "root cannot become the unprivileged user " << kUnprivilegedId << " here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged child failed (its failures are printed above)";
}

} // namespace vexa::test
