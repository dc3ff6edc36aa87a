// SPDX-License-Identifier: GPL-3.0-or-later
// The loader of the hook library: the real libKBHook.so, a library with some exports missing,
// and no library at all. What the library reports arrives on the receiver's thread.
#include "system/hook_library.h"

#include "support/virtual_display.h"

#include <QCoreApplication>
#include <QObject>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vexa {
namespace {

/// The main window's part: takes the reports through queued connections, as the window does,
/// and notes the thread they arrive on.
class Receiver : public QObject {
public:
    explicit Receiver(HookLibrary& library)
    {
        connect(
            &library, &HookLibrary::keyEvent, this,
            [this](const HookKeyEvent& event) {
                offThread = offThread || QThread::currentThread() != thread();
                keys.push_back(event);
            },
            Qt::QueuedConnection);
        connect(
            &library, &HookLibrary::mouseButton, this,
            [this](const HookMouseEvent& event) {
                offThread = offThread || QThread::currentThread() != thread();
                buttons.push_back(event);
            },
            Qt::QueuedConnection);
    }

    std::vector<HookKeyEvent> keys;
    std::vector<HookMouseEvent> buttons;
    bool offThread = false;

    bool has(const HookKeyEvent& key) const { return std::find(keys.begin(), keys.end(), key) != keys.end(); }
    bool has(const HookMouseEvent& button) const
    {
        return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
    }

    /// Runs the event loop until the report has arrived; false at the deadline.
    template <typename Event> bool waitFor(const Event& event, std::chrono::milliseconds deadline)
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!has(event) && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return has(event);
    }
    size_t count() const { return keys.size() + buttons.size(); }
};

constexpr HookLibrary::Export kAll[] = { HookLibrary::InstallHook, HookLibrary::InstallMouseHook,
    HookLibrary::EnableHook, HookLibrary::EnableMouseHook, HookLibrary::RemoveHook, HookLibrary::RemoveMouseHook };

TEST(HookLibraryLoader, TheLibraryLiesInTheProgramFolder)
{
    EXPECT_EQ(HookLibrary::libraryPath("/opt/vexa/"), "/opt/vexa/libKBHook.so");
}

TEST(HookLibraryLoader, FindsTheSixExportsOfTheBuiltLibrary)
{
    HookLibrary library;
    Receiver receiver(library);
    ASSERT_TRUE(library.load(KBHOOK_LIBRARY));
    EXPECT_TRUE(library.isLoaded());
    for (HookLibrary::Export which : kAll)
        EXPECT_TRUE(library.hasExport(which)) << which;
}

TEST(HookLibraryLoader, AMissingLibraryLeavesEveryCallSilent)
{
    HookLibrary library;
    Receiver receiver(library);
    EXPECT_FALSE(library.load("/nonexistent/folder/libKBHook.so"));
    // Only the library beside the program counts, never one found on the search path.
    EXPECT_FALSE(library.load("libKBHook.so"));
    EXPECT_FALSE(library.isLoaded());
    for (HookLibrary::Export which : kAll)
        EXPECT_FALSE(library.hasExport(which)) << which;
    library.installHook();
    library.installMouseHook();
    library.enableHook(1);
    library.enableMouseHook(1);
    library.removeHook();
    library.removeMouseHook();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count(), 0u);
}

TEST(HookLibraryLoader, MissingExportsAreSkippedAndReportsReachTheReceiversThread)
{
    HookLibrary library;
    Receiver receiver(library);
    ASSERT_TRUE(library.load(FAKE_KBHOOK_LIBRARY));
    EXPECT_TRUE(library.hasExport(HookLibrary::InstallHook));
    EXPECT_TRUE(library.hasExport(HookLibrary::EnableHook));
    for (HookLibrary::Export which : { HookLibrary::InstallMouseHook, HookLibrary::EnableMouseHook,
             HookLibrary::RemoveHook, HookLibrary::RemoveMouseHook })
        EXPECT_FALSE(library.hasExport(which)) << which;

    QSignalSpy keySpy(&library, &HookLibrary::keyEvent);
    QSignalSpy buttonSpy(&library, &HookLibrary::mouseButton);
    library.installHook();
    library.installMouseHook();
    library.enableHook(1);
    library.enableMouseHook(1);
    // Emitted on the library's thread, carried to the receiver after the library's call.
    EXPECT_EQ(receiver.count(), 0u);
    ASSERT_TRUE(receiver.waitFor(HookMouseEvent { HookMouseButton::Extra2, true }, std::chrono::seconds(10)));
    EXPECT_FALSE(receiver.offThread);
    // A message that is not a hook report, a key flag that is none and a button that does not
    // exist are not passed on.
    EXPECT_EQ(receiver.keys,
        (std::vector<HookKeyEvent> { { 0x41, false, false }, { 0x27, true, true } }));
    EXPECT_EQ(receiver.buttons, (std::vector<HookMouseEvent> { { HookMouseButton::Extra2, true } }));
    EXPECT_EQ(keySpy.size(), 2);
    EXPECT_EQ(buttonSpy.size(), 1);
    library.removeHook();
    library.removeMouseHook();
}

TEST(HookLibraryLoader, TheBuiltLibraryReportsTypedKeysToTheReceiver)
{
    if (!test::canTypeOnVirtualDisplay())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    test::captureInputFrom(display);

    auto library = std::make_unique<HookLibrary>();
    Receiver receiver(*library);
    {
        ASSERT_TRUE(library->load(KBHOOK_LIBRARY));
        library->installHook();
        library->installMouseHook();
        library->enableHook(1);
        library->enableMouseHook(1);
        // The library's selection of raw events may still be on its way: repeat until seen.
        bool seen = false;
        for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
            ASSERT_EQ(test::runOnDisplay(display.name(), "xdotool key a"), 0);
            seen = receiver.waitFor(HookKeyEvent { 0x41, true, false }, std::chrono::seconds(1));
        }
        ASSERT_TRUE(seen) << "no release of A arrived";
        ASSERT_EQ(test::runOnDisplay(display.name(), "xdotool click 1"), 0);
        EXPECT_TRUE(receiver.waitFor(HookMouseEvent { HookMouseButton::Left, false }, std::chrono::seconds(15)));
        EXPECT_TRUE(receiver.waitFor(HookMouseEvent { HookMouseButton::Left, true }, std::chrono::seconds(15)));
        EXPECT_FALSE(receiver.offThread);
        library->enableHook(0);
        library->enableMouseHook(0);
        library->removeHook();
        library->removeMouseHook();
        library.reset();
    }
    // Removed and unloaded: nothing more arrives.
    QCoreApplication::processEvents();
    const size_t before = receiver.count();
    ASSERT_EQ(test::runOnDisplay(display.name(), "xdotool key b"), 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(receiver.count(), before);
    unsetenv("VEXA_HOOK_SOURCE");
}

} // namespace
} // namespace vexa
