// SPDX-License-Identifier: GPL-3.0-or-later
// The in-place delay editor of the real program: what is typed into it lands only in the macro it
// was opened on, and choosing another macro closes it without a change.
#include "core/macros/macro_file.h"
#include "support/program_session.h"

#include <gtest/gtest.h>

#include <functional>

namespace vexa {
namespace {

using test::ProgramSession;

/// A key tap with a delay after the press and after the release: rows 1 and 3 are delays.
std::vector<MacroEvent> tapWithDelays(int first, int second)
{
    return { { 1, 4 }, { first, kMacroDelayCode }, { 0, 4 }, { second, kMacroDelayCode } };
}

std::vector<int32_t> delaysOf(const ProgramSession& session, const std::string& name)
{
    MacroEvents events {};
    std::vector<int32_t> delays;
    if (!loadMacroEvents(session.dataFolder() + "Macros/", name, events))
        return delays;
    const int count = readMacroCount(session.macroFile(name));
    for (int i = 0; i < count; ++i) {
        if (events[static_cast<size_t>(i)].isDelay())
            delays.push_back(events[static_cast<size_t>(i)].value);
    }
    return delays;
}

/// The open editor shows its text selected over the row: a blue selection and frame, which no
/// row of the list has (rows are grey on black, or white on red when selected).
bool editorShown(const QImage& row)
{
    int blue = 0;
    for (int y = 0; y < row.height(); ++y) {
        for (int x = 0; x < row.width(); ++x) {
            const QColor c = row.pixelColor(x, y);
            blue += c.blue() >= 150 && c.blue() > c.red() + 60 ? 1 : 0;
        }
    }
    return !row.isNull() && blue * 10 > row.width() * row.height();
}

TEST(DelayEditorProgramTest, ChoosingAnotherMacroClosesTheDelayEditorWithoutAChange)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("first", tapWithDelays(100, 200));
    session.seedMacro("second", tapWithDelays(300, 400));
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect nameList = ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 1);
    const QRect eventList = ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 2);
    const QRect nameButton = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 9);
    const QPoint modify = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 1).center();
    const auto nameRow = [&](int row) { return QPoint(nameList.left() + 20, nameList.top() + 14 * row + 7); };
    const auto eventRow
        = [&](int row) { return QRect(eventList.left(), eventList.top() + 14 * row, eventList.width(), 14); };

    struct Case {
        const char* name;
        std::function<void()> chooseSecond;
    };
    const std::vector<Case> cases {
        { "by the name list", [&] { session.click(nameRow(1)); } },
        { "by the name menu",
            [&] {
                const int windows = session.visibleWindows();
                session.click(nameButton.center());
                ASSERT_TRUE(ProgramSession::waitFor([&] { return session.visibleWindows() == windows + 1; }));
                session.click(QPoint(nameButton.left() + 20, nameButton.bottom() + 2 + 14 * 1 + 7));
            } },
    };
    int typed = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> firstBefore = delaysOf(session, "first");
        const std::vector<int32_t> secondBefore = delaysOf(session, "second");

        // The editor opens on the first macro's first delay.
        session.click(nameRow(0));
        session.click(eventRow(1).center());
        session.click(modify);
        ASSERT_TRUE(session.waitForScreen(eventRow(1), editorShown)) << "the delay editor never opened";

        c.chooseSecond();
        // Where the editor was, the user clicks and types a delay and Enter.
        session.click(eventRow(1).center() + QPoint(-eventList.width() / 4, 0));
        session.keys("9 9 9 Return");

        // Then edits the second macro's other delay the proper way; once that is saved, the
        // typing above has been handled too.
        ++typed;
        session.click(eventRow(3).center());
        session.click(modify);
        session.keys(std::to_string(typed / 100) + " " + std::to_string(typed / 10 % 10) + " "
            + std::to_string(typed % 10) + " Return");
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            const std::vector<int32_t> delays = delaysOf(session, "second");
            return delays.size() == 2 && delays[1] == typed;
        })) << "the proper edit never reached the second macro";
        EXPECT_EQ(delaysOf(session, "second")[0], secondBefore[0]);
        EXPECT_EQ(delaysOf(session, "first"), firstBefore);
    }
    ASSERT_TRUE(session.running()) << session.programState();
}

} // namespace
} // namespace vexa
