// SPDX-License-Identifier: GPL-3.0-or-later
// The built libKBHook.so, loaded as the program loads it, against a virtual X display whose
// input comes from xdotool, and against virtual evdev keyboards where /dev/uinput can make them.
#include "kbhook.h"

#include "support/virtual_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>

namespace vexa {
namespace {

struct Message {
    unsigned int message;
    unsigned long wParam;
    long lParam;
    bool operator==(const Message&) const = default;
};

/// Collects what the library posts, from the library's thread.
class Inbox {
public:
    KBHookTarget target() { return { this, &Inbox::post }; }

    /// Waits until `expected` has arrived (in order, possibly among others); false at the deadline.
    bool waitFor(const Message& expected, std::chrono::seconds deadline = std::chrono::seconds(15))
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, deadline, [&] {
            for (; m_seen < m_messages.size(); ++m_seen) {
                if (m_messages[m_seen] == expected) {
                    ++m_seen;
                    return true;
                }
            }
            return false;
        });
    }

    bool contains(unsigned int message, unsigned long wParam)
    {
        std::lock_guard lock(m_mutex);
        for (const Message& m : m_messages) {
            if (m.message == message && m.wParam == wParam)
                return true;
        }
        return false;
    }

private:
    static void post(void* context, unsigned int message, unsigned long wParam, long lParam)
    {
        auto* inbox = static_cast<Inbox*>(context);
        std::lock_guard lock(inbox->m_mutex);
        inbox->m_messages.push_back({ message, wParam, lParam });
        inbox->m_arrived.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Message> m_messages;
    size_t m_seen = 0;
};

struct Library {
    Library()
    {
        handle = dlopen(KBHOOK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        installhook = reinterpret_cast<void (*)(const KBHookTarget*)>(dlsym(handle, "installhook"));
        installmousehook = reinterpret_cast<void (*)(const KBHookTarget*)>(dlsym(handle, "installmousehook"));
        enablehook = reinterpret_cast<void (*)(int)>(dlsym(handle, "enablehook"));
        enablemousehook = reinterpret_cast<void (*)(int)>(dlsym(handle, "enablemousehook"));
        removehook = reinterpret_cast<void (*)()>(dlsym(handle, "removehook"));
        removemousehook = reinterpret_cast<void (*)()>(dlsym(handle, "removemousehook"));
    }
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    void* handle = nullptr;
    void (*installhook)(const KBHookTarget*) = nullptr;
    void (*installmousehook)(const KBHookTarget*) = nullptr;
    void (*enablehook)(int) = nullptr;
    void (*enablemousehook)(int) = nullptr;
    void (*removehook)() = nullptr;
    void (*removemousehook)() = nullptr;
};

/// Installs and enables both hooks towards `target`, then types A until its release arrives: the
/// selection of raw events may still be on its way when the first key goes out. False when no
/// release came.
bool listenToBothHooks(Library& library, const KBHookTarget& target, Inbox& inbox, const test::VirtualDisplay& display)
{
    library.installhook(&target);
    library.installmousehook(&target);
    library.enablehook(1);
    library.enablemousehook(1);
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (test::runOnDisplay(display.name(), "xdotool key a") != 0)
            return false;
        if (inbox.waitFor({ KBHOOK_WM_HOOK_KEY, 65, 128 }, std::chrono::seconds(1)))
            return true;
    }
    return false;
}

/// The library, loaded as the program loads it, listening to both hooks on a virtual X display
/// whose input the test makes with xdotool.
class HookLibraryOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::canTypeOnVirtualDisplay())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        m_display.emplace();
        ASSERT_FALSE(display().empty()) << "Xvfb did not start";
        test::captureInputFrom(*m_display);
        ASSERT_NE(library.handle, nullptr) << dlerror();
        ASSERT_TRUE(listenToBothHooks(library, m_target, inbox, *m_display)) << "no key release of A arrived";
    }

    void TearDown() override
    {
        if (!library.handle)
            return;
        library.enablehook(0);
        library.enablemousehook(0);
        library.removehook();
        library.removemousehook();
    }

    const std::string& display() const { return m_display->name(); }

    Library library;
    Inbox inbox;

private:
    std::optional<test::VirtualDisplay> m_display;
    const KBHookTarget m_target = inbox.target();
};

TEST(HookLibrary, ExportsTheSixEntryPointsOnly)
{
    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    EXPECT_TRUE(library.installhook && library.installmousehook && library.enablehook && library.enablemousehook
        && library.removehook && library.removemousehook);
    EXPECT_EQ(dlsym(library.handle, "_ZN4vexa6kbhook11HookSession8instanceEv"), nullptr); // internals stay hidden
}

TEST_F(HookLibraryOnDisplay, ReportsKeysAndButtonsWhileEnabled)
{
    ASSERT_EQ(test::runOnDisplay(display(), "xdotool key Right click 3"), 0);
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_KEY, 39, 1 }));
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_KEY, 39, 129 }));
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_MOUSE, 0x204, 0 }));
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_MOUSE, 0x205, 0 }));

    // Keys disabled: a key typed before a click arrives before it, so once the click is in,
    // the key would have been too.
    library.enablehook(0);
    ASSERT_EQ(test::runOnDisplay(display(), "xdotool key b click 1"), 0);
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_MOUSE, 0x202, 0 }));
    EXPECT_FALSE(inbox.contains(KBHOOK_WM_HOOK_KEY, 66));
}

// Every button the recorder knows arrives as its own mouse message, the extra buttons with their
// number: the messages the program has always taken.
TEST_F(HookLibraryOnDisplay, EveryMouseButtonArrivesAsItsMouseMessage)
{
    struct Case {
        int xButton;
        Message down;
        Message up;
    };
    const Case cases[] = {
        { 1, { KBHOOK_WM_HOOK_MOUSE, 0x201, 0 }, { KBHOOK_WM_HOOK_MOUSE, 0x202, 0 } },
        { 3, { KBHOOK_WM_HOOK_MOUSE, 0x204, 0 }, { KBHOOK_WM_HOOK_MOUSE, 0x205, 0 } },
        { 2, { KBHOOK_WM_HOOK_MOUSE, 0x207, 0 }, { KBHOOK_WM_HOOK_MOUSE, 0x208, 0 } },
        { 8, { KBHOOK_WM_HOOK_MOUSE, 0x20B, 1 }, { KBHOOK_WM_HOOK_MOUSE, 0x20C, 1 } },
        { 9, { KBHOOK_WM_HOOK_MOUSE, 0x20B, 2 }, { KBHOOK_WM_HOOK_MOUSE, 0x20C, 2 } },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(test::runOnDisplay(display(), "xdotool click " + std::to_string(c.xButton)), 0);
        EXPECT_TRUE(inbox.waitFor(c.down)) << "no press of button " << c.xButton;
        EXPECT_TRUE(inbox.waitFor(c.up)) << "no release of button " << c.xButton;
    }
}

/// A window of the test's own in the screen's top-left corner that takes clicks. A press in it
/// hands the pointer to this client until the release (the X server's implicit grab), as it does
/// for every application with buttons.
class ClickTakingWindow {
public:
    explicit ClickTakingWindow(const std::string& displayName)
        : m_display(XOpenDisplay(displayName.c_str()))
    {
        if (!m_display)
            return;
        const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 200, 200, 0, 0, 0);
        XSelectInput(m_display, window, ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
        XMapWindow(m_display, window);
        XFlush(m_display);
    }
    ~ClickTakingWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    ClickTakingWindow(const ClickTakingWindow&) = delete;
    ClickTakingWindow& operator=(const ClickTakingWindow&) = delete;

    /// Waits until the server has mapped the window; false at the deadline.
    bool shows()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (m_display) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify)
                    return true;
            }
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable { ConnectionNumber(m_display), POLLIN, 0 };
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                return false;
        }
        return false;
    }

private:
    Display* m_display;
};

TEST_F(HookLibraryOnDisplay, ReportsBothHalvesOfClicksOnAWindowThatTakesClicks)
{
    ClickTakingWindow window(display());
    ASSERT_TRUE(window.shows());

    // Two clicks in the window, the second one held as a person holds it.
    ASSERT_EQ(test::runOnDisplay(display(), "xdotool mousemove --sync 100 100 click 1"), 0);
    ASSERT_EQ(test::runOnDisplay(display(), "xdotool mousedown 1 sleep 0.15 mouseup 1"), 0);
    for (int click = 1; click <= 2; ++click) {
        EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_MOUSE, 0x201, 0 })) << "no press of click " << click;
        EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_MOUSE, 0x202, 0 })) << "no release of click " << click;
    }
}

/// A keyboard made through /dev/uinput, as if plugged in; invalid where uinput is missing or its
/// device node does not show up in /dev/input (containers without udev).
class VirtualKeyboard {
public:
    VirtualKeyboard()
    {
        if (::access("/dev/uinput", W_OK) != 0)
            return;
        m_device = libevdev_new();
        libevdev_set_name(m_device, "vexa test keyboard");
        libevdev_enable_event_type(m_device, EV_KEY);
        for (unsigned int code : { KEY_A, KEY_B })
            libevdev_enable_event_code(m_device, EV_KEY, code, nullptr);
        if (libevdev_uinput_create_from_device(m_device, LIBEVDEV_UINPUT_OPEN_MANAGED, &m_uinput) != 0)
            m_uinput = nullptr;
    }
    ~VirtualKeyboard()
    {
        if (m_uinput)
            libevdev_uinput_destroy(m_uinput);
        if (m_device)
            libevdev_free(m_device);
    }
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    /// Waits until the keyboard's node is in /dev/input; false when it does not come.
    bool appears() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_uinput) {
            const char* node = libevdev_uinput_get_devnode(m_uinput);
            if (node && ::access(node, F_OK) == 0)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // udev gives no signal to wait on here
        }
        return false;
    }

    void tap(unsigned int code)
    {
        for (int value : { 1, 0 }) {
            libevdev_uinput_write_event(m_uinput, EV_KEY, code, value);
            libevdev_uinput_write_event(m_uinput, EV_SYN, SYN_REPORT, 0);
        }
    }

private:
    libevdev* m_device = nullptr;
    libevdev_uinput* m_uinput = nullptr;
};

/// Taps `code` until its release arrives: the source may still be opening the keyboard.
bool tapUntilReported(VirtualKeyboard& keyboard, unsigned int code, Inbox& inbox, unsigned long virtualKey)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        keyboard.tap(code);
        if (inbox.waitFor({ KBHOOK_WM_HOOK_KEY, virtualKey, 128 }, std::chrono::seconds(1)))
            return true;
    }
    return false;
}

TEST(HookLibrary, HearsAKeyboardPluggedInWhileRecordingFromEvdev)
{
    VirtualKeyboard present;
    if (!present.appears())
        GTEST_SKIP() << "needs a writable /dev/uinput whose devices appear in /dev/input";
    ::setenv("VEXA_HOOK_SOURCE", "evdev", 1);

    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    Inbox inbox;
    const KBHookTarget target = inbox.target();
    library.installhook(&target);
    library.enablehook(1);
    EXPECT_TRUE(tapUntilReported(present, KEY_A, inbox, 65)) << "the keyboard present at the start is not heard";

    VirtualKeyboard plugged;
    ASSERT_TRUE(plugged.appears());
    EXPECT_TRUE(tapUntilReported(plugged, KEY_B, inbox, 66)) << "the keyboard plugged in while recording is not heard";

    library.enablehook(0);
    library.removehook();
    ::unsetenv("VEXA_HOOK_SOURCE");
}

// Without a display and without readable devices the user learns why recording stays empty.
TEST(HookLibrary, SaysWhatIsMissingWhenNothingCanBeHeard)
{
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    setenv("VEXA_HOOK_SOURCE", "x11", 1);
    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    Inbox inbox;
    const KBHookTarget target = inbox.target();
    testing::internal::CaptureStderr();
    library.installhook(&target);
    const std::string said = testing::internal::GetCapturedStderr();
    library.removehook();
    unsetenv("VEXA_HOOK_SOURCE");
    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);

    EXPECT_NE(said.find("hears nothing"), std::string::npos) << said;
    EXPECT_NE(said.find("/usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules"), std::string::npos) << said;
}

} // namespace
} // namespace vexa
