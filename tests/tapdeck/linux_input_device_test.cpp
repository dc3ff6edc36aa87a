// The linux backend: without /dev/uinput against a fake sink and a folder of fake devices; where
// /dev/uinput is writable also end to end, with a virtual test keyboard driving the real service.
#include "linux_input_device.h"
#include "request_handler.h"
#include "service/key_filter_payload.h"
#include "tapdeck/recording_sink.h"
#include "tapdeck/service_process.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::test {
namespace {

// Without /dev/uinput -------------------------------------------------------------------------

class LinuxBackendWithoutDevices : public ::testing::Test {
protected:
    LinuxBackendWithoutDevices() { std::filesystem::create_directory(inputFolder()); }

    std::string inputFolder() const { return runtime.folder() + "/input"; }

    std::unique_ptr<LinuxInputDevice> create(const std::string& wanted, std::string& error)
    {
        return LinuxInputDevice::create(std::make_unique<RecordingSink>(), wanted,
            LinuxInputPaths { inputFolder(), runtime.folder() + "/uinput" }, 1000, error);
    }

    TemporaryRuntime runtime;
};

TEST_F(LinuxBackendWithoutDevices, WaitsForAKeyboardAndLooksAgainEveryTwoSeconds)
{
    // A file that is no input device is no keyboard.
    std::ofstream(inputFolder() + "/event0") << "not a device";
    std::string error;
    const std::unique_ptr<LinuxInputDevice> device = create("", error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->name(), "linux");
    EXPECT_FALSE(device->isConnected());
    EXPECT_FALSE(device->isGrabbed());
    ASSERT_EQ(device->pollFds().size(), 1u);
    EXPECT_EQ(device->nextDeadline(), 3000); // it looks again in two seconds
    device->process(3000);
    EXPECT_EQ(device->nextDeadline(), 5000);
    // Attaching and macro keys grab nothing while no keyboard is there.
    device->setAttached(true);
    const std::vector<MacroKeyRecord> keys { { 0, 'A', { { KEYSTEP_KEY_DOWN, 'B' } } } };
    device->applyMacroKeys(EncodeKeyFilterPayload(keys), keys);
    EXPECT_FALSE(device->isGrabbed());
}

TEST_F(LinuxBackendWithoutDevices, AWantedKeyboardThatIsNotThereYetIsWaitedFor)
{
    std::string error;
    const std::unique_ptr<LinuxInputDevice> device = create(inputFolder() + "/event7", error);
    ASSERT_TRUE(device) << error;
    EXPECT_FALSE(device->isConnected());
}

TEST_F(LinuxBackendWithoutDevices, UnreadableKeyboardsSayWhatIsMissing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may read any file, so a refused keyboard cannot be shown";
    const std::string locked = inputFolder() + "/event3";
    std::ofstream(locked) << "";
    chmod(locked.c_str(), 0);
    for (const std::string& wanted : { std::string(), locked }) {
        std::string error;
        EXPECT_FALSE(create(wanted, error)) << "wanted: " << wanted;
        EXPECT_NE(error.find("no permission to read"), std::string::npos) << error;
        EXPECT_NE(error.find("opt-in"), std::string::npos) << error;
        EXPECT_NE(error.find("/usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules"), std::string::npos) << error;
    }
}

// With /dev/uinput ----------------------------------------------------------------------------

bool uinputWritable()
{
    const int fd = open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

/// A virtual full keyboard the test types on.
class TestKeyboard {
public:
    TestKeyboard()
    {
        libevdev* dev = libevdev_new();
        libevdev_set_name(dev, "Vexa test keyboard");
        libevdev_enable_event_type(dev, EV_KEY);
        for (unsigned code = KEY_ESC; code <= KEY_KPDOT; ++code)
            libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
        libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &m_device);
        libevdev_free(dev);
    }
    ~TestKeyboard() { unplug(); }

    std::string node() const
    {
        const char* node = m_device ? libevdev_uinput_get_devnode(m_device) : nullptr;
        return node && access(node, R_OK) == 0 ? node : "";
    }
    void tap(unsigned code)
    {
        for (int value : { 1, 0 }) {
            libevdev_uinput_write_event(m_device, EV_KEY, code, value);
            libevdev_uinput_write_event(m_device, EV_SYN, SYN_REPORT, 0);
        }
    }
    void unplug()
    {
        if (m_device)
            libevdev_uinput_destroy(m_device);
        m_device = nullptr;
    }

private:
    libevdev_uinput* m_device = nullptr;
};

/// The /dev/input nodes of devices named `name`.
std::set<std::string> nodesNamed(const std::string& name)
{
    std::set<std::string> nodes;
    DIR* folder = opendir("/dev/input");
    if (!folder)
        return nodes;
    while (const dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, "event", 5) != 0)
            continue;
        const std::string node = "/dev/input/" + std::string(entry->d_name);
        const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        libevdev* dev = nullptr;
        if (fd >= 0 && libevdev_new_from_fd(fd, &dev) == 0 && libevdev_get_name(dev) == name)
            nodes.insert(node);
        if (dev)
            libevdev_free(dev);
        if (fd >= 0)
            close(fd);
    }
    closedir(folder);
    return nodes;
}

/// Reads the service's virtual keyboard: the device of that name that was not there before.
class OutputReader {
public:
    explicit OutputReader(const std::set<std::string>& before)
    {
        const int64_t deadline = NowMs() + WAIT_MS;
        while (m_fd < 0 && NowMs() < deadline) {
            for (const std::string& node : nodesNamed("Vexa Tapdeck keyboard")) {
                if (!before.contains(node)) {
                    m_fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    break;
                }
            }
            if (m_fd < 0)
                poll(nullptr, 0, 10); // the node appears as the kernel adds the device
        }
        if (m_fd >= 0 && libevdev_new_from_fd(m_fd, &m_device) != 0)
            m_device = nullptr;
    }
    ~OutputReader()
    {
        if (m_device)
            libevdev_free(m_device);
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isOpen() const { return m_device != nullptr; }

    /// Key events until `count` have come or the deadline passes.
    std::vector<std::pair<unsigned, int>> keys(size_t count)
    {
        std::vector<std::pair<unsigned, int>> keys;
        const int64_t deadline = NowMs() + WAIT_MS;
        while (keys.size() < count && NowMs() < deadline) {
            pollfd ready { m_fd, POLLIN, 0 };
            poll(&ready, 1, static_cast<int>(std::max<int64_t>(0, deadline - NowMs())));
            input_event event {};
            while (libevdev_next_event(m_device, LIBEVDEV_READ_FLAG_NORMAL, &event) >= 0) {
                if (event.type == EV_KEY)
                    keys.emplace_back(event.code, event.value);
            }
        }
        return keys;
    }

private:
    int m_fd = -1;
    libevdev* m_device = nullptr;
};

size_t indexOf(const std::vector<std::pair<unsigned, int>>& keys, std::pair<unsigned, int> key)
{
    return static_cast<size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

TEST(LinuxBackendWithUinput, MacroKeyPlaysThroughTheServiceAndHotPlugIsReported)
{
    if (!uinputWritable())
        GTEST_SKIP() << "/dev/uinput is not writable here; the linux backend is tested with fakes only";
    TestKeyboard keyboard;
    const std::string node = keyboard.node();
    if (node.empty())
        GTEST_SKIP() << "the test keyboard's /dev/input node cannot be read here";

    const std::set<std::string> before = nodesNamed("Vexa Tapdeck keyboard");
    TemporaryRuntime runtime;
    ServiceProcess service(runtime.folder(), { "--backend", "linux", "--device", node });
    ASSERT_TRUE(service.waitUntilReady());
    ServiceClient events(service.port());
    ASSERT_NE(events.request(CMD_SUBSCRIBE, std::string_view()).find(DEVICE_CONNECTED_EVENT), std::string::npos);
    const CommandResult status = RunService(runtime.folder(), { "status" });
    EXPECT_NE(status.output.find("\"backend\":\"linux\""), std::string::npos) << status.output;

    OutputReader output(before);
    ASSERT_TRUE(output.isOpen()) << "no output keyboard of the service";
    ServiceClient commands(service.port());
    commands.request(CMD_ATTACH, std::string_view());
    // A: B down, 30 ms, B up.
    const std::vector<MacroKeyRecord> keys { { 30, 'A',
        { { KEYSTEP_KEY_DOWN, 'B' }, { KEYSTEP_DELAY, 30 }, { KEYSTEP_KEY_UP, 'B' } } } };
    commands.request(KM_IO_CONFIG_FILTER, EncodeKeyFilterPayload(keys));

    keyboard.tap(KEY_A);
    keyboard.tap(KEY_C);
    const std::vector<std::pair<unsigned, int>> played = output.keys(4);
    ASSERT_EQ(played.size(), 4u);
    EXPECT_LT(indexOf(played, { KEY_B, 1 }), indexOf(played, { KEY_B, 0 }));
    EXPECT_LT(indexOf(played, { KEY_C, 1 }), indexOf(played, { KEY_C, 0 }));
    EXPECT_LT(indexOf(played, { KEY_B, 0 }), played.size());
    EXPECT_LT(indexOf(played, { KEY_C, 0 }), played.size());

    keyboard.unplug();
    const std::optional<FrameReassembler::Frame> gone = events.receiveFrame();
    ASSERT_TRUE(gone);
    EXPECT_NE(std::string(gone->data.begin(), gone->data.end()).find(DEVICE_DISCONNECTED_EVENT), std::string::npos);
    EXPECT_EQ(service.stop(SIGTERM), 0);
}

} // namespace
} // namespace vexa::test
