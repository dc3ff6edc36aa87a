// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on a virtual display, driven like a user with xdotool: a macro is recorded
// from real X input through the hook library, lands in its file, and reaches the keyboard service
// once its name is dragged onto a key; clicks are recorded whole wherever they land.
#include "core/config/config_model.h"
#include "core/config/key_codes.h"
#include "core/macros/macro_file.h"
#include "e2e/macro_area.h"
#include "support/program_session.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using test::ProgramSession;

TEST(RecordingProgramTest, TypedKeysAndAClickAreRecordedSavedAndReachTheServiceOnAKey)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("demo", {});
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect nameList = ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 1);
    const QPoint firstRow(nameList.left() + 20, nameList.top() + 7);
    const QPoint record = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 15).center();

    session.click(firstRow); // "demo" becomes the current macro
    session.click(record);
    // Recording has started when the keyboard service was told to let go of the keyboard; the
    // hooks listen from then on.
    const auto attached = [&](bool expected) {
        const QString field = expected ? QStringLiteral("\"attached\":true") : QStringLiteral("\"attached\":false");
        return ProgramSession::waitFor([&] { return session.serviceStatus().contains(field); });
    };
    ASSERT_TRUE(attached(false)) << session.describe();
    session.keys("a b");
    // A click outside the window (the hooks see the whole desktop).
    const QPoint outside = session.windowOrigin().x() > 20 ? QPoint(5, 5) : QPoint(1275, 895);
    session.xdotool("mousemove --sync " + std::to_string(outside.x()) + " " + std::to_string(outside.y()) + " click 1");
    session.click(record); // recording stops (this click is not recorded) and the macro is saved
    ASSERT_TRUE(attached(true)) << session.describe();

    MacroEvents events {};
    int32_t count = 0;
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        count = readMacroCount(session.macroFile("demo"));
        return count >= 6 && loadMacroEvents(session.dataFolder() + "Macros/", "demo", events);
    })) << "Count "
        << count;

    // The keys and the click in the order they were made, with delays between them (real time
    // is the first delay choice).
    std::vector<std::pair<uint32_t, int32_t>> keys;
    int delays = 0;
    for (int i = 0; i < count; ++i) {
        const MacroEvent& e = events[static_cast<size_t>(i)];
        if (e.isDelay())
            ++delays;
        else
            keys.emplace_back(virtualKeyOfCode(e.code), e.value);
    }
    const std::vector<std::pair<uint32_t, int32_t>> typed { { 'A', 1 }, { 'A', 0 }, { 'B', 1 }, { 'B', 0 } };
    ASSERT_EQ(keys.size(), typed.size() + 2) << "the keys, the click outside, and nothing of the record button";
    EXPECT_TRUE(std::equal(typed.begin(), typed.end(), keys.begin())) << "first entries are not a, b";
    EXPECT_EQ(keys[typed.size()], std::make_pair(virtualKeyOfCode(kMacroMouseLeft), int32_t { 1 }));
    EXPECT_EQ(keys[typed.size() + 1], std::make_pair(virtualKeyOfCode(kMacroMouseLeft), int32_t { 0 }));
    EXPECT_GT(delays, 0);

    // Dragging the name onto key 16 binds the macro; the service gets its steps.
    const int key = 16;
    session.drag(firstRow, ProgramSession::keyRect(key).center(), 8);

    QString status;
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        status = session.serviceStatus();
        return status.contains(QStringLiteral("\"steps\":[[1,65]"));
    })) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("[2,65]"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("[1,66]"))) << status.toStdString();
    EXPECT_EQ(session.configFile().readString("GROUP0", "MacroName" + std::to_string(key + 1), ""), "demo");
}

/// The window of the application named `title` once it shows; empty at the deadline.
std::string shownWindow(const ProgramSession& session, const std::string& title)
{
    std::string id;
    ProgramSession::waitFor([&] {
        const std::string ids = session.xdotool("search --onlyvisible --name '^" + title + "$'");
        id = ids.substr(0, ids.find('\n'));
        return !id.empty();
    });
    return id;
}

// A window that takes clicks holds the pointer from a press to its release, and so does the window
// manager for the desktop background and for the configurator's own frameless window: the recorder
// still hears both halves of every click, quick or slow, one or two.
TEST(RecordingProgramTest, ClicksAreRecordedWithTheirReleasesWhereverTheyLand)
{
    using namespace test;
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("clicks", {});
    const std::unique_ptr<DisplayProcess> calculator = session.startOnDisplay(QStringLiteral("xcalc"), {});
    ASSERT_TRUE(calculator->started()) << "xcalc (x11-apps) did not start";
    ASSERT_TRUE(session.start()) << session.describe();

    // The calculator stands right of the configurator's window, where a click reaches it.
    const std::string calculatorWindow = shownWindow(session, "Calculator");
    ASSERT_FALSE(calculatorWindow.empty()) << "the calculator shows no window; " << session.describe();
    session.xdotool("windowmove --sync " + calculatorWindow + " 1000 80");
    const QPoint calculatorKey = QPoint(1000 + 120, 80 + 200) - session.windowOrigin();
    const QPoint desktop = QPoint(1100, 850) - session.windowOrigin();
    const QPoint windowBackground(890, 550); // right of the macro editor's panel

    session.click(rowPoint(nameListRect(), 0)); // "clicks" is open in the editor
    session.click(controlPoint(DelayNone)); // only the clicks themselves are recorded
    const MacroEvent leftDown { 1, kMacroMouseLeft };
    const MacroEvent leftUp { 0, kMacroMouseLeft };

    struct Variant {
        const char* name;
        QPoint target;
        int clicks;
        bool slow;
    };
    const Variant variants[] = {
        { "one quick click on the calculator in front", calculatorKey, 1, false },
        { "two slow clicks on the calculator", calculatorKey, 2, true },
        { "two quick clicks on the desktop background", desktop, 2, false },
        { "a slow click inside the configurator's own window", windowBackground, 1, true },
        { "two quick clicks inside the configurator's own window", windowBackground, 2, false },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        session.click(controlPoint(recordStop));
        ASSERT_TRUE(waitForAttached(session, false)) << "recording did not start; " << session.describe();
        for (int click = 0; click < v.clicks; ++click)
            v.slow ? session.slowClick(v.target) : session.click(v.target);
        Entries expected;
        for (int click = 0; click < v.clicks; ++click)
            expected.insert(expected.end(), { leftDown, leftUp });
        // The user sees each half of a click arrive in the list before going back to Stop.
        size_t shown = 0;
        EXPECT_TRUE(session.waitForScreen(eventListRect(),
            [&](const QImage& list) {
                shown = shownRows(list).size();
                return shown == expected.size();
            }))
            << "the list shows " << shown << " entries";
        session.click(controlPoint(recordStop));
        ASSERT_TRUE(waitForAttached(session, true)) << "recording did not stop; " << session.describe();
        EXPECT_TRUE(fileHolds(session.dataFolder() + "Macros/clicks.ini", expected));
    }
}

} // namespace
} // namespace vexa
