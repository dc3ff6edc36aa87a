// The built libKBHook.so, loaded as the program loads it, against a virtual X display whose
// input comes from xdotool.
#include "kbhook.h"

#include "support/virtual_display.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <vector>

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

TEST(HookLibrary, ExportsTheSixEntryPointsOnly)
{
    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    EXPECT_TRUE(library.installhook && library.installmousehook && library.enablehook && library.enablemousehook
        && library.removehook && library.removemousehook);
    EXPECT_EQ(dlsym(library.handle, "_ZN4vexa6kbhook11HookSession8instanceEv"), nullptr); // internals stay hidden
}

TEST(HookLibrary, ReportsKeysAndButtonsWhileEnabled)
{
    if (!test::canTypeOnVirtualDisplay())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    test::captureInputFrom(display);

    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    Inbox inbox;
    const KBHookTarget target = inbox.target();
    library.installhook(&target);
    library.installmousehook(&target);
    library.enablehook(1);
    library.enablemousehook(1);

    // The selection of raw events may still be on its way when the first key goes out: repeat
    // the first key until it is seen.
    bool first = false;
    for (int attempt = 0; attempt < 20 && !first; ++attempt) {
        ASSERT_EQ(test::runOnDisplay(display.name(), "xdotool key a"), 0);
        first = inbox.waitFor({ KBHOOK_WM_HOOK_KEY, 65, 128 }, std::chrono::seconds(1));
    }
    ASSERT_TRUE(first) << "no key release of A arrived";

    ASSERT_EQ(test::runOnDisplay(display.name(), "xdotool key Right click 3"), 0);
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_KEY, 39, 1 }));
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_KEY, 39, 129 }));
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_MOUSE, 0x204, 0 }));
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_MOUSE, 0x205, 0 }));

    // Keys disabled: a key typed before a click arrives before it, so once the click is in,
    // the key would have been too.
    library.enablehook(0);
    ASSERT_EQ(test::runOnDisplay(display.name(), "xdotool key b click 1"), 0);
    EXPECT_TRUE(inbox.waitFor({ KBHOOK_WM_HOOK_MOUSE, 0x202, 0 }));
    EXPECT_FALSE(inbox.contains(KBHOOK_WM_HOOK_KEY, 66));

    library.enablemousehook(0);
    library.removehook();
    library.removemousehook();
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
