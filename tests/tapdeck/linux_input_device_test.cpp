// SPDX-License-Identifier: GPL-3.0-or-later
// The linux backend: against a fake sink and a folder of fake devices; end to end through the
// service's loop against a fake sink and pipe keyboards; where /dev/uinput is writable also end
// to end with a virtual test keyboard driving the real service.
#include "core/device/key_filter_payload.h"
#include "linux_input_device.h"
#include "request_handler.h"
#include "support/unprivileged_child.h"
#include "tapdeck/fake_keyboards.h"
#include "tapdeck/recording_sink.h"
#include "tapdeck/service_in_process.h"
#include "tapdeck/service_process.h"
#include "tapdeck_server.h"

#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <thread>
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
            LinuxInputPaths { inputFolder(), runtime.folder() + "/uinput" }, error);
    }

    TemporaryRuntime runtime;
};

TEST_F(LinuxBackendWithoutDevices, WaitsForAKeyboardWithoutTheServicesLoop)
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
    EXPECT_EQ(device->nextDeadline(), std::nullopt) << "the keyboard's own thread looks again";
    // Macro keys grab nothing while no keyboard is there.
    const std::vector<MacroKeyRecord> keys { { 0, 'A', { { KEYSTEP_KEY_DOWN, 'B' } } } };
    device->applyMacroKeys(encodeKeyFilterPayload(keys), keys);
    EXPECT_FALSE(device->isGrabbed());
}

// Where udev announces nothing (containers), the keyboard is looked for every two seconds.
TEST(LinuxBackendHotPlug, AKeyboardPluggedLaterIsFoundAndReportedToTheLoop)
{
    FakeKeyboard keyboard { "/fake/event4", "Fake full keyboard", false };
    std::string error;
    const std::unique_ptr<LinuxInputDevice> device = LinuxInputDevice::create(std::make_unique<RecordingSink>(),
        std::make_unique<FakeKeyboardSource>(std::vector<FakeKeyboard*> { &keyboard }), "", error);
    ASSERT_TRUE(device) << error;
    std::vector<bool> changes;
    device->onConnectionChanged = [&changes](bool connected) { changes.push_back(connected); };
    EXPECT_FALSE(device->isConnected());
    keyboard.plug();
    pollfd news { device->pollFds()[0], POLLIN, 0 };
    ASSERT_EQ(poll(&news, 1, static_cast<int>(kWaitMs)), 1) << "the plugged keyboard was not found";
    device->process(0);
    EXPECT_EQ(changes, std::vector<bool> { true });
    EXPECT_TRUE(device->isConnected());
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
    runUnprivileged({ runtime.folder() }, [this] {
        const std::string locked = inputFolder() + "/event3";
        std::ofstream(locked) << "";
        chmod(locked.c_str(), 0);
        for (const std::string& wanted : { std::string(), locked }) {
            std::string error;
            EXPECT_FALSE(create(wanted, error)) << "wanted: " << wanted;
            EXPECT_NE(error.find("no permission to read"), std::string::npos) << error;
            EXPECT_NE(error.find("opt-in"), std::string::npos) << error;
            EXPECT_NE(error.find("/usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules"), std::string::npos)
                << error;
        }
    });
}

// End to end against fakes ---------------------------------------------------------------------

/// The service with the linux backend on a pipe keyboard, as the service runs it.
class LinuxBackendOnFakes : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        std::unique_ptr<LinuxInputDevice> device = linuxBackendOnFake(keyboard, output, error);
        ASSERT_TRUE(device) << error;
        // A lighting effect holds the service's loop until the test lets it go.
        m_service = std::make_unique<ServiceInProcess>(
            std::move(device), TapdeckServer::Limits {}, [this](RequestHandler& handler) {
                handler.onSettingTaken = [this](uint16_t cmd, std::span<const uint8_t>) {
                    if (cmd == kCmdLightEffect)
                        m_loopReleased.wait();
                };
            });
        ASSERT_EQ(m_service->error(), "");
    }
    void TearDown() override { releaseLoop(); }
    int port() const { return m_service->port(); }
    void releaseLoop()
    {
        if (!m_released) {
            m_released = true;
            m_release.set_value();
        }
    }

    FakeKeyboard keyboard { "/fake/event0", "Fake full keyboard" };
    WatchedSink* output = nullptr;

private:
    std::promise<void> m_release;
    std::shared_future<void> m_loopReleased = m_release.get_future().share();
    bool m_released = false;
    std::unique_ptr<ServiceInProcess> m_service;
};

// The keyboard is taken while attached with macro keys; a macro key plays its macro with its
// delay and is not passed on, other keys are; keys and macros still held when the keyboard goes
// away are released on the virtual keyboard, and the clients hear that it went.
TEST_F(LinuxBackendOnFakes, MacroKeysPlayOtherKeysPassAndUnplugReleasesWhatIsHeld)
{
    ServiceClient events(port());
    ASSERT_EQ(events.request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
    ServiceClient commands(port());
    commands.request(kCmdAttach, std::string_view());
    EXPECT_FALSE(keyboard.isGrabbed()) << "attached without macro keys the keyboard stays the system's";
    // A: B down, 30 ms, B up. E: F down, a minute, F up.
    const std::vector<MacroKeyRecord> keys {
        { 30, 'A', { { KEYSTEP_KEY_DOWN, 'B' }, { KEYSTEP_DELAY, 30 }, { KEYSTEP_KEY_UP, 'B' } } },
        { 32, 'E', { { KEYSTEP_KEY_DOWN, 'F' }, { KEYSTEP_DELAY, 60000 }, { KEYSTEP_KEY_UP, 'F' } } },
    };
    commands.request(kKmIoConfigFilter, encodeKeyFilterPayload(keys));
    EXPECT_TRUE(keyboard.isGrabbed());

    const int64_t pressedAt = TapdeckServer::nowMs();
    keyboard.tap(KEY_A);
    keyboard.tap(KEY_C);
    const std::vector<WrittenEvent> b = output->keyEvents(KEY_B, 2);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].value, 1);
    EXPECT_EQ(b[1].value, 0);
    EXPECT_GE(b[1].atMs - pressedAt, 30) << "the macro's delay is kept";
    const std::vector<WrittenEvent> c = output->keyEvents(KEY_C, 2);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].device, WrittenEvent::PassedOn);
    EXPECT_EQ(c[0].value, 1);
    EXPECT_EQ(c[1].value, 0);
    EXPECT_TRUE(output->keyEvents(KEY_A, 0).empty()) << "a macro key is not passed on";

    // E starts its long macro; D is pressed and held.
    keyboard.key(KEY_E, 1);
    keyboard.key(KEY_D, 1);
    ASSERT_EQ(output->keyEvents(KEY_F, 1).size(), 1u);
    ASSERT_EQ(output->keyEvents(KEY_D, 1).size(), 1u);

    keyboard.unplug();
    const std::optional<FrameReassembler::Frame> gone = events.receiveFrame();
    ASSERT_TRUE(gone);
    EXPECT_EQ(textOf(*gone), kDeviceDisconnectedEvent);
    for (const uint16_t held : { KEY_F, KEY_D }) {
        SCOPED_TRACE(held);
        const std::vector<WrittenEvent> pressed = output->keyEvents(held, 2);
        ASSERT_EQ(pressed.size(), 2u) << "released when the keyboard went away";
        EXPECT_EQ(pressed[1], (WrittenEvent { WrittenEvent::Keyboard, EV_KEY, held, 0, pressed[1].atMs }));
    }
    EXPECT_FALSE(keyboard.isGrabbed());
}

// The keyboard has its own thread: while the service's loop is held up (here inside a request),
// keys still pass and a macro still plays its steps at their times.
TEST_F(LinuxBackendOnFakes, KeysPassAndMacrosPlayWhileTheServicesLoopIsHeldUp)
{
    ServiceClient commands(port());
    // A: B down, 40 ms, B up.
    const std::vector<MacroKeyRecord> keys { { 30, 'A',
        { { KEYSTEP_KEY_DOWN, 'B' }, { KEYSTEP_DELAY, 40 }, { KEYSTEP_KEY_UP, 'B' } } } };
    commands.request(kKmIoConfigFilter, encodeKeyFilterPayload(keys));
    ASSERT_TRUE(keyboard.isGrabbed());
    ASSERT_TRUE(commands.sendFrame(
        kCmdLightEffect, "{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}"));
    EXPECT_FALSE(commands.receiveFrame(50)) << "the loop is held up in the request";

    keyboard.tap(KEY_C);
    keyboard.tap(KEY_A);
    const std::vector<WrittenEvent> c = output->keyEvents(KEY_C, 2);
    ASSERT_EQ(c.size(), 2u) << "a key waited for the loop";
    const std::vector<WrittenEvent> b = output->keyEvents(KEY_B, 2);
    ASSERT_EQ(b.size(), 2u) << "a macro waited for the loop";
    EXPECT_GE(b[1].atMs - b[0].atMs, 40) << "the macro's delay is kept";

    releaseLoop();
    const std::optional<FrameReassembler::Frame> answer = commands.receiveFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(textOf(*answer), "{\"status\":\"ok\"}");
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
        const int64_t deadline = nowMs() + kWaitMs;
        while (m_fd < 0 && nowMs() < deadline) {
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
        const int64_t deadline = nowMs() + kWaitMs;
        while (keys.size() < count && nowMs() < deadline) {
            pollfd ready { m_fd, POLLIN, 0 };
            poll(&ready, 1, static_cast<int>(std::max<int64_t>(0, deadline - nowMs())));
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
    ASSERT_NE(events.request(kCmdSubscribe, std::string_view()).find(kDeviceConnectedEvent), std::string::npos);
    const CommandResult status = runService(runtime.folder(), { "status" });
    EXPECT_NE(status.output.find("\"backend\":\"linux\""), std::string::npos) << status.output;

    OutputReader output(before);
    ASSERT_TRUE(output.isOpen()) << "no output keyboard of the service";
    ServiceClient commands(service.port());
    commands.request(kCmdAttach, std::string_view());
    // A: B down, 30 ms, B up.
    const std::vector<MacroKeyRecord> keys { { 30, 'A',
        { { KEYSTEP_KEY_DOWN, 'B' }, { KEYSTEP_DELAY, 30 }, { KEYSTEP_KEY_UP, 'B' } } } };
    commands.request(kKmIoConfigFilter, encodeKeyFilterPayload(keys));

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
    EXPECT_NE(std::string(gone->data.begin(), gone->data.end()).find(kDeviceDisconnectedEvent), std::string::npos);
    EXPECT_EQ(service.stop(SIGTERM), 0);
}

} // namespace
} // namespace vexa::test
