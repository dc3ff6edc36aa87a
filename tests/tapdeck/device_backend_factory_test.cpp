#include "device_backend_factory.h"
#include "support/unprivileged_child.h"
#include "tapdeck/service_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {
namespace {

class DeviceBackendFactory : public ::testing::Test {
protected:
    ServiceOptions linuxOptions() const
    {
        ServiceOptions options;
        options.backend = "linux";
        options.inputFolder = runtime.folder() + "/input";
        options.uinputPath = runtime.folder() + "/uinput";
        return options;
    }

    test::TemporaryRuntime runtime;
};

TEST_F(DeviceBackendFactory, SimulatedUnlessAskedOtherwise)
{
    std::string warning;
    const std::unique_ptr<DeviceBackend> backend = makeDeviceBackend(ServiceOptions {}, 0, warning);
    EXPECT_EQ(backend->name(), "simulated");
    EXPECT_TRUE(warning.empty());
}

TEST_F(DeviceBackendFactory, MissingUinputFallsBackToSimulatedAndSaysWhy)
{
    std::string warning;
    const std::unique_ptr<DeviceBackend> backend = makeDeviceBackend(linuxOptions(), 0, warning);
    EXPECT_EQ(backend->name(), "simulated");
    EXPECT_NE(warning.find(runtime.folder() + "/uinput is missing"), std::string::npos) << warning;
    EXPECT_NE(warning.find("modprobe uinput"), std::string::npos) << warning;
    EXPECT_NE(warning.find("Using the simulated keyboard"), std::string::npos) << warning;
}

TEST_F(DeviceBackendFactory, UinputThatIsNoUinputFallsBack)
{
    const ServiceOptions options = linuxOptions();
    const int fd = open(options.uinputPath.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string warning;
    const std::unique_ptr<DeviceBackend> backend = makeDeviceBackend(options, 0, warning);
    EXPECT_EQ(backend->name(), "simulated");
    EXPECT_NE(warning.find("cannot create a virtual device"), std::string::npos) << warning;
}

TEST_F(DeviceBackendFactory, UinputWithoutPermissionSaysHowToEnableTheUdevRule)
{
    test::runUnprivileged({ runtime.folder() }, [this] {
        const ServiceOptions options = linuxOptions();
        const int fd = open(options.uinputPath.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0400);
        ASSERT_GE(fd, 0);
        close(fd);
        std::string warning;
        const std::unique_ptr<DeviceBackend> backend = makeDeviceBackend(options, 0, warning);
        EXPECT_EQ(backend->name(), "simulated");
        EXPECT_NE(warning.find("no permission to write " + options.uinputPath), std::string::npos) << warning;
        // The one rule that gives /dev/uinput gives the keyboards too, and the warning says so.
        EXPECT_NE(warning.find("opt-in"), std::string::npos) << warning;
        EXPECT_NE(warning.find("every keystroke"), std::string::npos) << warning;
        EXPECT_NE(warning.find("ln -s /usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules /etc/udev/rules.d/"),
            std::string::npos)
            << warning;
    });
}

} // namespace
} // namespace vexa
