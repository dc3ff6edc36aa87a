// SPDX-License-Identifier: GPL-3.0-or-later
// The macro editor of the real program, driven like a user with xdotool: recordings with each
// delay choice, and the editing commands on the rows of a macro, judged by the macro file and by
// the rows the list shows.
#include "e2e/macro_area.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace vexa {
namespace {

using namespace test;

/// Types `keys` to the program's window with `pause` milliseconds after each press and each
/// release, as someone who takes their time.
void typeSlowly(const ProgramSession& session, const std::string& keys, int pause)
{
    const std::string window = session.xdotool("search --onlyvisible --name '^Vexa_Driver_Config$'");
    // xdotool waits half its delay after the press and half after the release.
    session.xdotool("windowfocus --sync " + window.substr(0, window.find('\n')) + " key --delay "
        + std::to_string(2 * pause) + " " + keys);
}

/// Polls until the step list shows `entries` with row `highlighted` chosen (-1: none); the rows
/// last seen go to `seen`.
::testing::AssertionResult stepListShows(
    const ProgramSession& session, const Entries& entries, int highlighted, std::vector<ShownRow>& seen)
{
    session.waitForScreen(eventListRect(), [&](const QImage& list) {
        seen = shownRows(list);
        return bool(showsEntries(seen, entries, highlighted));
    });
    return showsEntries(seen, entries, highlighted);
}

TEST(MacroEditorProgramTest, EachDelayChoiceRecordsItsDelays)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("take", {});
    ASSERT_TRUE(session.start()) << session.describe();
    session.click(rowPoint(nameListRect(), 0));

    const Entries typed { keyDown('A'), keyUp('A'), keyDown('B'), keyUp('B') };
    struct Variant {
        const char* name;
        MacroControl choice;
        bool slowClicks;
        const char* delayBox; // typed into the delay box after the choice; null: left alone
        std::function<void(const Entries&)> check;
    };
    const Variant variants[] = {
        { "real time: the time between the events, none before the first", DelayReal, false, nullptr,
            [&](const Entries& recorded) {
                Entries keys;
                int longest = 0;
                for (size_t i = 0; i < recorded.size(); ++i) {
                    if (!recorded[i].isDelay()) {
                        keys.push_back(recorded[i]);
                        continue;
                    }
                    EXPECT_GT(i, 0u) << "a delay before the first event";
                    EXPECT_FALSE(i > 0 && recorded[i - 1].isDelay()) << "two delays in a row";
                    EXPECT_GT(recorded[i].value, 0);
                    longest = std::max(longest, recorded[i].value);
                }
                EXPECT_EQ(keys, typed);
                // The key events were 200 ms apart; a loaded machine may take some of that away
                // from one gap, hardly from all three.
                EXPECT_GE(longest, 100) << ::testing::PrintToString(recorded);
                EXPECT_LT(longest, 20000) << ::testing::PrintToString(recorded);
            } },
        { "fixed: the delay box's value before every event but the first", DelayFixed, true, "250",
            [&](const Entries& recorded) {
                EXPECT_EQ(recorded,
                    (Entries { keyDown('A'), delayOf(250), keyUp('A'), delayOf(250), keyDown('B'), delayOf(250),
                        keyUp('B') }));
            } },
        { "none: the events alone", DelayNone, false, nullptr,
            [&](const Entries& recorded) { EXPECT_EQ(recorded, typed); } },
    };

    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const auto click = [&](QPoint p) { v.slowClicks ? session.slowClick(p) : session.click(p); };
        const QRect choice = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", v.choice);
        const QImage notChosen = session.grab(choice);
        click(controlPoint(v.choice));
        // Real time is the choice at start-up; another one shows as chosen once it took effect
        // (and, for the fixed delay, the delay box takes typing).
        if (v.choice != DelayReal) {
            ASSERT_TRUE(session.waitForScreen(choice, [&](const QImage& now) { return changedFrom(now, notChosen); }))
                << "the choice does not show as chosen";
        }
        if (v.delayBox) {
            const QRect box = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", DelayBox);
            const QImage enabledBox = session.grab(box);
            click(controlPoint(DelayBox));
            session.keys(std::string("ctrl+a ") + v.delayBox[0] + " " + v.delayBox[1] + " " + v.delayBox[2]);
            ASSERT_TRUE(session.waitForScreen(box, [&](const QImage& now) { return changedFrom(now, enabledBox); }))
                << "the delay box does not show what was typed";
        }
        click(controlPoint(recordStop));
        ASSERT_TRUE(waitForAttached(session, false)) << "recording did not start; " << session.describe();
        // Starting saved the macro as it was; the recording is saved when it stops.
        const std::string file = session.dataFolder() + "Macros/take.ini";
        const QDateTime savedBefore = QFileInfo(QString::fromStdString(file)).lastModified();
        typeSlowly(session, "a b", 200);
        click(controlPoint(recordStop)); // neither half of this click is recorded
        ASSERT_TRUE(waitForAttached(session, true)) << "recording did not stop; " << session.describe();

        std::optional<Entries> recorded;
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            recorded = fileEntries(file);
            return QFileInfo(QString::fromStdString(file)).lastModified() != savedBefore && recorded
                && recorded->size() >= typed.size();
        })) << "the recording was not saved; "
            << session.describe();
        v.check(*recorded);

        // The list shows what was saved, the last row highlighted.
        std::vector<ShownRow> rows;
        const auto shown = [&] { return showsEntries(rows, *recorded, static_cast<int>(recorded->size()) - 1); };
        session.waitForScreen(eventListRect(), [&](const QImage& list) {
            rows = shownRows(list);
            return bool(shown());
        });
        EXPECT_TRUE(shown());
    }
}

TEST(MacroEditorProgramTest, EditingCommandsChangeTheFileAndTheRows)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("edit", { keyDown('A'), delayOf(100), keyUp('A'), keyDown('B'), keyUp('B') });
    ASSERT_TRUE(session.start()) << session.describe();
    const std::string file = session.dataFolder() + "Macros/edit.ini";

    std::vector<ShownRow> rows;
    const auto waitForRows
        = [&](const Entries& entries, int highlighted) { return stepListShows(session, entries, highlighted, rows); };
    session.click(rowPoint(nameListRect(), 0));
    ASSERT_TRUE(waitForRows({ keyDown('A'), delayOf(100), keyUp('A'), keyDown('B'), keyUp('B') }, 4));

    const auto selectRow = [&](int row, bool slow) {
        slow ? session.slowClick(rowPoint(eventListRect(), row)) : session.click(rowPoint(eventListRect(), row));
        ASSERT_TRUE(session.waitForScreen(
            eventListRect(), [&](const QImage& list) { return highlightedRow(shownRows(list)) == row; }))
            << "row " << row << " was not selected";
    };
    // A recorder mode that listens to the keyboard: the keys go into the macro, then the mode ends.
    const auto typeInMode = [&](MacroControl start, const char* keys, MacroControl end) {
        session.click(controlPoint(start));
        ASSERT_TRUE(waitForAttached(session, false)) << "the mode did not start; " << session.describe();
        session.keys(keys);
        session.slowClick(controlPoint(end));
        ASSERT_TRUE(waitForAttached(session, true)) << "the mode did not end; " << session.describe();
    };

    struct Variant {
        const char* name;
        std::function<void()> act;
        Entries entries;
        int highlighted;
        std::vector<int> retexted; // rows whose text changed in place
    };
    const Variant variants[] = {
        { "a delay moves down",
            [&] {
                selectRow(1, true);
                session.click(controlPoint(MoveDown));
            },
            { keyDown('A'), keyUp('A'), delayOf(100), keyDown('B'), keyUp('B') }, 2, {} },
        { "a press moves up",
            [&] {
                selectRow(3, false);
                session.slowClick(controlPoint(MoveUp));
            },
            { keyDown('A'), keyUp('A'), keyDown('B'), delayOf(100), keyUp('B') }, 2, {} },
        { "a release does not move above its press",
            [&] {
                selectRow(1, false);
                session.click(controlPoint(MoveUp));
            },
            { keyDown('A'), keyUp('A'), keyDown('B'), delayOf(100), keyUp('B') }, 1, {} },
        { "the delay editor re-times a delay",
            [&] {
                selectRow(3, true);
                const QRect row(eventListRect().left(), eventListRect().top() + 3 * SkinnedList::kRowHeight,
                    eventListRect().width() - 24, SkinnedList::kRowHeight);
                const QImage closed = session.grab(row);
                session.click(controlPoint(Modify));
                ASSERT_TRUE(session.waitForScreen(row, [&](const QImage& now) { return changedFrom(now, closed); }))
                    << "the delay editor did not open";
                session.keys("7 5 0 Return");
            },
            { keyDown('A'), keyUp('A'), keyDown('B'), delayOf(750), keyUp('B') }, 3, { 3 } },
        { "Escape closes the delay editor without a change",
            [&] {
                const QRect row(eventListRect().left(), eventListRect().top() + 3 * SkinnedList::kRowHeight,
                    eventListRect().width() - 24, SkinnedList::kRowHeight);
                const QImage closed = session.grab(row);
                session.slowClick(controlPoint(Modify));
                ASSERT_TRUE(session.waitForScreen(row, [&](const QImage& now) { return changedFrom(now, closed); }))
                    << "the delay editor did not open";
                session.keys("9 9 Escape");
                ASSERT_TRUE(session.waitForScreen(row, [&](const QImage& now) { return samePixels(now, closed); }))
                    << "the row does not show its delay again";
            },
            { keyDown('A'), keyUp('A'), keyDown('B'), delayOf(750), keyUp('B') }, 3, {} },
        { "modify re-keys a press and its release",
            [&] {
                selectRow(0, false);
                typeInMode(Modify, "c", Modify);
            },
            { keyDown('C'), keyUp('C'), keyDown('B'), delayOf(750), keyUp('B') }, 0, { 0, 1 } },
        { "insert puts typed keys after the chosen entry",
            [&] {
                session.click(controlPoint(DelayNone));
                selectRow(2, true);
                typeInMode(Insert, "d", recordStop);
            },
            { keyDown('C'), keyUp('C'), keyDown('B'), keyDown('D'), keyUp('D'), delayOf(750), keyUp('B') }, 4, {} },
        { "deleting a release deletes its press",
            [&] {
                selectRow(6, false);
                session.click(controlPoint(deleteEntry));
            },
            // The row above the deleted one would be selected, but it is past the end now.
            { keyDown('C'), keyUp('C'), keyDown('D'), keyUp('D'), delayOf(750) }, -1, {} },
        { "deleting a press deletes its release",
            [&] {
                selectRow(0, true);
                session.slowClick(controlPoint(deleteEntry));
            },
            { keyDown('D'), keyUp('D'), delayOf(750) }, 0, {} },
    };

    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const std::vector<ShownRow> before = rows;
        v.act();
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(fileHolds(file, v.entries));
        EXPECT_TRUE(waitForRows(v.entries, v.highlighted));
        for (int row : v.retexted) {
            ASSERT_LT(static_cast<size_t>(row), std::min(before.size(), rows.size()));
            EXPECT_FALSE(sameText(before[static_cast<size_t>(row)], rows[static_cast<size_t>(row)]))
                << "row " << row << " still shows its old text";
        }
    }
}

// The arrow, page, Home and End keys move the chosen step as a click does, and the editing
// commands act on the step the keys chose.
TEST(MacroEditorProgramTest, TheKeysChooseTheStepTheCommandsActOn)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    const Entries steps { keyDown('A'), keyUp('A'), keyDown('B'), keyUp('B'), keyDown('C'), keyUp('C'), keyDown('D'),
        keyUp('D') };
    session.seedMacro("steps", steps);
    ASSERT_TRUE(session.start()) << session.describe();

    std::vector<ShownRow> rows;
    const auto waitForRows
        = [&](const Entries& entries, int highlighted) { return stepListShows(session, entries, highlighted, rows); };
    session.click(rowPoint(nameListRect(), 0));
    ASSERT_TRUE(waitForRows(steps, 7));
    session.click(rowPoint(eventListRect(), 0));
    ASSERT_TRUE(waitForRows(steps, 0));

    const int last = static_cast<int>(steps.size()) - 1;
    struct Variant {
        const char* name;
        const char* keys;
        int chosen;
    };
    const Variant variants[] = {
        { "Down", "Down", 1 },
        { "End", "End", last },
        { "Up", "Up", last - 1 },
        { "Home", "Home", 0 },
        { "Page Down goes no further than the last step", "Next", last },
        { "Page Up goes no further than the first step", "Prior", 0 },
        { "Down twice", "Down Down", 2 },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        session.keys(v.keys);
        EXPECT_TRUE(waitForRows(steps, v.chosen));
    }
    // The press of B is chosen: deleting the step takes it and its release.
    session.click(controlPoint(deleteEntry));
    const Entries left { keyDown('A'), keyUp('A'), keyDown('C'), keyUp('C'), keyDown('D'), keyUp('D') };
    EXPECT_TRUE(fileHolds(session.dataFolder() + "Macros/steps.ini", left));
    EXPECT_TRUE(waitForRows(left, 1));
}

} // namespace
} // namespace vexa
