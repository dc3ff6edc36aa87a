#include "service_process.h"
#include "service_state_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {
namespace {

namespace fs = std::filesystem;

TEST(ServiceStateFile, PrivateFolderIsCreatedAndTightened)
{
    test::TemporaryRuntime runtime;
    const std::string folder = runtime.folder() + "/run/VexaTapdeck";
    std::string error;
    ASSERT_TRUE(preparePrivateFolder(folder, error)) << error;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(runtime.folder() + "/run").permissions() & fs::perms::all, fs::perms::owner_all);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(preparePrivateFolder(folder, error)) << error;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(ServiceStateFile, RefusesWhatIsNoFolderOfOurs)
{
    test::TemporaryRuntime runtime;
    std::string error;
    std::ofstream(runtime.folder() + "/file") << "x";
    EXPECT_FALSE(preparePrivateFolder(runtime.folder() + "/file", error));
    fs::create_directory(runtime.folder() + "/real");
    fs::create_directory_symlink(runtime.folder() + "/real", runtime.folder() + "/link");
    EXPECT_FALSE(preparePrivateFolder(runtime.folder() + "/link", error)) << "a symbolic link is not followed";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make folders of another user";
    const std::string foreign = runtime.folder() + "/foreign";
    fs::create_directory(foreign);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(preparePrivateFolder(foreign, error));
    EXPECT_FALSE(preparePrivateFolder(foreign + "/VexaTapdeck", error)) << "another user's parent could swap it";
    EXPECT_FALSE(fs::exists(foreign + "/VexaTapdeck"));
}

TEST(ServiceStateFile, StateFileIsWholeAndReadable)
{
    test::TemporaryRuntime runtime;
    const std::string path = runtime.folder() + "/service-state";
    std::string error;
    ASSERT_TRUE(writeServiceStateFile(path, 40123, 77, error)) << error;
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\"service_port\":40123,\"pid\":77}\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(runtime.folder()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(ServiceStateFile, PortIsReadAsTheConfiguratorReadsIt)
{
    struct Case {
        const char* text;
        std::optional<int> port;
    };
    const Case cases[] = {
        { "{\"service_port\":40123,\"pid\":7}", 40123 },
        { "{\"pid\":7,\"service_port\": 40123}", 40123 },
        { "{\"service_port\" :40123}", std::nullopt },
        { "{\"service_port\":40123", std::nullopt },
        { "{\"service_port\":x}", std::nullopt },
        { "{\"service_port\":70000}", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseServicePort(c.text), c.port);
    }
}

TEST(ServiceStateFile, LockIsExclusive)
{
    test::TemporaryRuntime runtime;
    const std::string path = runtime.folder() + "/service.lock";
    std::string error;
    FileDescriptor first;
    FileDescriptor second;
    ASSERT_EQ(takeInstanceLock(path, first, error), LockResult::Taken);
    EXPECT_EQ(takeInstanceLock(path, second, error), LockResult::HeldElsewhere);
    first.reset();
    EXPECT_EQ(takeInstanceLock(path, second, error), LockResult::Taken);
}

} // namespace
} // namespace vexa
