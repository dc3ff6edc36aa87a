#include "service_options.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

ServiceOptions parsed(const std::vector<std::string>& arguments)
{
    std::string error;
    const std::optional<ServiceOptions> options = ServiceOptions::parse(arguments, error);
    EXPECT_TRUE(options) << error;
    return options.value_or(ServiceOptions {});
}

TEST(ServiceOptions, BackendAndDeviceOnTheCommandLine)
{
    EXPECT_EQ(parsed({}).backend, "simulated");
    EXPECT_EQ(parsed({ "--backend", "linux" }).backend, "linux");
    const ServiceOptions device = parsed({ "--device", "/dev/input/event7" });
    EXPECT_EQ(device.backend, "linux"); // a chosen keyboard means the linux backend
    EXPECT_EQ(device.device, "/dev/input/event7");
    EXPECT_EQ(parsed({ "--backend", "simulated", "--device", "/dev/input/event7" }).backend, "simulated");

    std::string error;
    EXPECT_FALSE(ServiceOptions::parse({ "--backend", "usb" }, error));
    EXPECT_NE(error.find("simulated, linux"), std::string::npos) << error;
    EXPECT_FALSE(ServiceOptions::parse({ "--device" }, error));
    EXPECT_FALSE(ServiceOptions::parse({ "--device", "" }, error));
}

TEST(ServiceOptions, ConfigFileFillsWhatTheCommandLineLeft)
{
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* file;
        const char* backend;
        const char* device;
        bool warns;
    };
    const Case cases[] = {
        { "empty file", {}, "", "simulated", "", false },
        { "backend and device", {}, "# mine\nbackend = linux\ndevice=/dev/input/by-id/kbd  # the big one\n", "linux",
            "/dev/input/by-id/kbd", false },
        { "a device alone means linux", {}, "device=/dev/input/event3\n", "linux", "/dev/input/event3", false },
        { "the file may keep simulated with a device", {}, "backend=simulated\r\ndevice=/dev/input/event3\r\n",
            "simulated", "/dev/input/event3", false },
        { "the command line wins", { "--backend", "simulated" }, "backend=linux\n", "simulated", "", false },
        { "a command-line device wins", { "--device", "/dev/input/event1" }, "backend=simulated\ndevice=/x\n", "linux",
            "/dev/input/event1", false },
        { "bad lines are skipped and named", {}, "backend=usb\nnonsense\ncolour=red\ndevice=\n", "simulated", "",
            true },
    };
    for (const Case& c : cases) {
        ServiceOptions options = parsed(c.arguments);
        std::string warnings;
        options.applyConfigFile(c.file, warnings);
        EXPECT_EQ(options.backend, c.backend) << c.what;
        EXPECT_EQ(options.device, c.device) << c.what;
        EXPECT_EQ(!warnings.empty(), c.warns) << c.what << ": " << warnings;
    }
    ServiceOptions options;
    std::string warnings;
    options.applyConfigFile("backend=linux\nbackend=usb\n", warnings);
    EXPECT_NE(warnings.find("line 2"), std::string::npos) << warnings;
}

TEST(ServiceOptions, ConfigFileFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedText = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/some-config", 1);
    EXPECT_EQ(ServiceOptions::configFilePath(), "/tmp/some-config/vexa-tapdeck/service.conf");
    if (saved)
        setenv("XDG_CONFIG_HOME", savedText.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace vexa
