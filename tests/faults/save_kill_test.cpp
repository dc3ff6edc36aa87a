// SPDX-License-Identifier: GPL-3.0-or-later
// The program killed (SIGKILL) at random moments while it saves config.ini: each time the file is
// the old or the new complete file, every KeyInfo value reading back with its checksum.
#include "core/config/config_model.h"
#include "core/config/ini_file.h"
#include "core/config/utf16_text.h"
#include "faults/fault_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa {
namespace {

/// Starts the program saving generation after generation from `first`; its pid and the read
/// end of its standard output.
pid_t startVictim(const std::string& dataFolder, const std::string& home, int first, int& output)
{
    // Everything the child needs is made before the fork: between fork and exec the child of a
    // threaded process may only make async-signal-safe calls.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("XDG_CONFIG_HOME=" + home);
    environment.push_back("XDG_RUNTIME_DIR=" + home);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = VEXA_SAVE_VICTIM;
    std::string folder = dataFolder;
    std::string from = std::to_string(first);
    char* argv[] = { program.data(), folder.data(), from.data(), nullptr };

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO); // dup2 clears close-on-exec on the copy
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    output = pipeFds[0];
    return pid;
}

/// Reads the victim's lines until `enough` says so or the deadline passes; the last generation
/// it reported saved (0 for none).
int readSaved(int fd, std::string& pending, int lastSaved, const std::function<bool(int)>& enough, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!enough(lastSaved)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd readable { fd, POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("saved ", 0) == 0)
                lastSaved = std::stoi(line.substr(6));
        }
    }
    return lastSaved;
}

TEST(FaultSaveKill, ConfigIsTheOldOrTheNewCompleteFileAfterEveryKill)
{
    test::TempDir temp;
    const std::string dataFolder = temp.folder() + "Orvane Vexa/";
    std::filesystem::create_directories(dataFolder + "Macros");
    for (int m = 0; m < 3; ++m)
        test::writeFile(dataFolder + "Macros/m" + std::to_string(m) + ".ini", "[Setting]\r\nCount=0\r\n");
    const std::string configPath = dataFolder + "config.ini";

    std::random_device seedSource;
    const unsigned seed = seedSource();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 250);
    int nextGeneration = 1;
    // 20 in ./test.sh (6 under the sanitizers, where each start of the program takes seconds).
    const int kills = test::faultCount("kills of the saving program", test::kSanitized ? 6 : 20, 200);
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        int output = -1;
        const pid_t victim = startVictim(dataFolder, temp.folder(), nextGeneration, output);
        ASSERT_GT(victim, 0);
        std::string pending;
        int saved = readSaved(
            output, pending, 0, [](int last) { return last > 0; }, 60000);
        // The random moment: somewhere in the saves that follow the first.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(victim, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(victim, &status, 0), victim);
        saved = readSaved(
            output, pending, saved, [](int) { return false; }, 0);
        ::close(output);
        ASSERT_GT(saved, 0) << "the program never finished a save; it "
                            << (WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status))
                                                    : "exited with " + std::to_string(WEXITSTATUS(status)));
        ASSERT_TRUE(WIFSIGNALED(status));

        // Complete: every key's entries are there and every KeyInfo reads back with its checksum.
        IniFile ini(configPath);
        const int profile = ini.readInt("Setting", "Profile", 0);
        const std::string section = "GROUP" + std::to_string(profile);
        for (int number = 1; number <= kKeyCount; ++number) {
            std::array<uint8_t, kKeyInfoBytes> steps {};
            ASSERT_TRUE(ini.readStruct(section, "KeyInfo" + std::to_string(number), steps)) << "key " << number;
            ASSERT_NE(ini.readInt(section, "ButtonFunc" + std::to_string(number), -1), -1) << "key " << number;
        }
        // At least as new as the last save that returned (the next one may be in as well).
        const int key = saved % kKeyCount;
        EXPECT_EQ(ini.readInt(section, "ButtonFunc" + std::to_string(key + 1), -1), kButtonFuncMacro);
        EXPECT_EQ(ini.readString(section, "MacroName" + std::to_string(key + 1), ""), "m" + std::to_string(saved % 3));
        nextGeneration = saved + 1;
    }
}

} // namespace
} // namespace vexa
