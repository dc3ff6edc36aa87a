// SPDX-License-Identifier: GPL-3.0-or-later
// The macro library of the real program, driven like a user with xdotool: adding and deleting
// macros, exporting and importing them through the file dialogs, and clearing every key binding;
// judged by the files, the lists on the screen and the keyboard service.
#include "core/config/config_model.h"
#include "e2e/macro_area.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vexa {
namespace {

using namespace test;

constexpr int kKeysOfAProfile = 104;

/// The macro files of the data folder, by name.
std::vector<std::string> macroFiles(const ProgramSession& session)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(session.dataFolder() + "Macros"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Waits until the list at `rect` shows `count` rows; their number at the end.
size_t waitForRowCount(const ProgramSession& session, const QRect& rect, size_t count)
{
    size_t shown = 0;
    session.waitForScreen(rect, [&](const QImage& list) {
        shown = shownRows(list).size();
        return shown == count;
    });
    return shown;
}

/// Polls until the macro folder holds exactly `expected` and the name list shows a row for each.
::testing::AssertionResult holdsMacroFiles(const ProgramSession& session, const std::vector<std::string>& expected)
{
    std::vector<std::string> files;
    if (!ProgramSession::waitFor([&] {
            files = macroFiles(session);
            return files == expected;
        }))
        return ::testing::AssertionFailure() << "the macro folder holds " << ::testing::PrintToString(files);
    const size_t rows = waitForRowCount(session, nameListRect(), expected.size());
    if (rows != expected.size())
        return ::testing::AssertionFailure()
            << "the name list shows " << rows << " rows for " << expected.size() << " macros";
    return ::testing::AssertionSuccess();
}

/// A folder outside the data folder, where a user keeps the files they exchange.
std::string exchangeFolder(const ProgramSession& session)
{
    const std::filesystem::path folder
        = std::filesystem::path(session.runtimeFolder()).parent_path().parent_path() / "exchange";
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

void writeMacro(const std::string& path, const Entries& entries)
{
    CurrentMacro macro;
    macro.count = static_cast<int>(entries.size());
    std::copy(entries.begin(), entries.end(), macro.events.begin());
    ASSERT_TRUE(writeMacroFile(path, macro)) << path;
}

/// Clicks `point` of a window that shows over the main window, quickly or slowly.
void clickIn(const ProgramSession& session, const ShownWindow& window, QPoint point, bool slow)
{
    const QPoint p = window.rect.topLeft() + point;
    slow ? session.slowClick(p) : session.click(p);
}

TEST(MacroLibraryProgramTest, AddingMacrosMakesTheirFilesAndRows)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    const Entries base { keyDown('A'), keyUp('A') };
    session.seedMacro("base", base);
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_EQ(waitForRowCount(session, nameListRect(), 1), 1u);
    session.click(rowPoint(nameListRect(), 0)); // "base" is open in the editor
    ASSERT_EQ(waitForRowCount(session, eventListRect(), base.size()), base.size());

    struct Variant {
        const char* name;
        const char* typed; // key names typed into the emptied name box; empty: nothing
        bool slowClick;
        std::vector<std::string> files;
        bool asksForAName;
    };
    const Variant variants[] = {
        { "a new name makes an empty macro", "a l p h a", false, { "alpha.ini", "base.ini" }, false },
        { "a name in use gets a number", "a l p h a", true, { "alpha(1).ini", "alpha.ini", "base.ini" }, false },
        { "no name: the user is asked for one, nothing is made", "", false, { "alpha(1).ini", "alpha.ini", "base.ini" },
            true },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        session.click(controlPoint(NameBox));
        session.keys(std::string("ctrl+a BackSpace ") + v.typed);
        v.slowClick ? session.slowClick(controlPoint(AddMacro)) : session.click(controlPoint(AddMacro));
        if (v.asksForAName) {
            const std::optional<ShownWindow> message = waitForOtherWindow(session);
            ASSERT_TRUE(message) << "no message asked for a name; " << describeOtherWindows(session) << "; "
                                 << session.describe();
            session.xdotool("windowfocus --sync " + message->id + " key Return");
            ASSERT_TRUE(waitUntilOnlyTheMainWindowShows(session)) << session.describe();
        }
        EXPECT_TRUE(holdsMacroFiles(session, v.files));
        // The new macro is open in the editor, without rows.
        EXPECT_EQ(waitForRowCount(session, eventListRect(), 0), 0u);
    }
    // The macro open before was saved as it was; a new macro is empty: Count 0 and no entry.
    EXPECT_TRUE(fileHolds(session.dataFolder() + "Macros/base.ini", base));
    for (const char* name : { "alpha", "alpha(1)" }) {
        MacroEvents events {};
        EXPECT_TRUE(readMacroEvents(session.macroFile(name), events)) << name;
        EXPECT_EQ(events, MacroEvents {}) << name;
        EXPECT_EQ(session.macroFile(name).readString("Setting", "Count", ""), "0") << name;
    }
}

TEST(MacroLibraryProgramTest, DeletingAMacroAsksFirst)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    const Entries goneEntries { keyDown('G'), delayOf(40), keyUp('G') };
    session.seedMacro("gone", goneEntries);
    session.seedMacro("keep", { keyDown('K'), keyUp('K') });
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_EQ(waitForRowCount(session, nameListRect(), 2), 2u);
    session.click(rowPoint(nameListRect(), 0)); // "gone"
    ASSERT_EQ(waitForRowCount(session, eventListRect(), goneEntries.size()), goneEntries.size());

    const auto skinButton
        = [](int key) { return ProgramSession::skinRect("skin_reset.ini", "BUTTONPOS", key).center(); };
    struct Variant {
        const char* name;
        int answer; // the dialog's button: 1 OK, 2 Cancel
        bool slowClicks;
        std::vector<std::string> files;
        size_t eventRows; // rows the event list shows afterwards
    };
    const Variant variants[] = {
        { "cancelled: the macro stays", 2, true, { "gone.ini", "keep.ini" }, goneEntries.size() },
        { "confirmed: its file and its rows go", 1, false, { "keep.ini" }, 0 },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        v.slowClicks ? session.slowClick(controlPoint(DeleteMacro)) : session.click(controlPoint(DeleteMacro));
        const std::optional<ShownWindow> dialog = waitForOtherWindow(session);
        ASSERT_TRUE(dialog) << "no confirmation was asked; " << session.describe();
        clickIn(session, *dialog, skinButton(v.answer), v.slowClicks);
        ASSERT_TRUE(waitUntilOnlyTheMainWindowShows(session)) << "the dialog stayed; " << session.describe();

        EXPECT_TRUE(holdsMacroFiles(session, v.files));
        EXPECT_EQ(waitForRowCount(session, eventListRect(), v.eventRows), v.eventRows);
    }
    EXPECT_TRUE(fileHolds(session.dataFolder() + "Macros/keep.ini", { keyDown('K'), keyUp('K') }));
}

// The confirmation answers the keyboard alone: it comes up with the confirming button focused and
// marked, Return presses the focused button, Escape cancels and Tab moves the focus and its mark
// between the two buttons.
TEST(MacroLibraryProgramTest, TheDeleteConfirmationIsAnsweredByTheKeyboard)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    for (const char* name : { "alpha", "beta", "zulu" })
        session.seedMacro(name, { keyDown('K'), keyUp('K') });
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_EQ(waitForRowCount(session, nameListRect(), 3), 3u);

    const QRect confirmButton = ProgramSession::skinRect("skin_reset.ini", "BUTTONPOS", 1);
    const QRect cancelButton = ProgramSession::skinRect("skin_reset.ini", "BUTTONPOS", 2);
    struct Variant {
        const char* name;
        bool tabFirst; // Tab before `keys`, and the focus mark must move with it
        const char* keys;
        std::vector<std::string> files;
    };
    const Variant variants[] = {
        { "Escape cancels", false, "Escape", { "alpha.ini", "beta.ini", "zulu.ini" } },
        { "Tab moves to the cancelling button, Space presses it", true, "space",
            { "alpha.ini", "beta.ini", "zulu.ini" } },
        { "Return confirms", false, "Return", { "beta.ini", "zulu.ini" } },
        { "Tab twice comes back to the confirming button, Return presses it", true, "Tab Return", { "zulu.ini" } },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        session.click(rowPoint(nameListRect(), 0)); // the first macro is the one to delete
        session.click(controlPoint(DeleteMacro));
        const std::optional<ShownWindow> dialog = waitForOtherWindow(session);
        ASSERT_TRUE(dialog) << "no confirmation was asked; " << session.describe();
        // The window manager gives the new dialog the keyboard: the user types without a click.
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            const std::string active = session.xdotool("getactivewindow");
            return active.substr(0, active.find('\n')) == dialog->id;
        })) << "the dialog does not have the keyboard";
        if (v.tabFirst) {
            const QRect confirm = confirmButton.translated(dialog->rect.topLeft());
            const QRect cancel = cancelButton.translated(dialog->rect.topLeft());
            const QImage confirmFocused = session.grab(confirm);
            const QImage cancelPlain = session.grab(cancel);
            session.xdotool("key Tab");
            EXPECT_TRUE(session.waitForScreen(confirm, [&](const QImage& now) {
                return changedFrom(now, confirmFocused);
            })) << "the confirming button still looks focused";
            EXPECT_TRUE(session.waitForScreen(cancel, [&](const QImage& now) { return changedFrom(now, cancelPlain); }))
                << "the cancelling button does not show the focus";
        }
        session.xdotool(std::string("key --delay 60 ") + v.keys);
        ASSERT_TRUE(waitUntilOnlyTheMainWindowShows(session)) << "the dialog stayed; " << session.describe();
        EXPECT_TRUE(holdsMacroFiles(session, v.files));
    }
}

// The arrow, page, Home and End keys move the choice in the macro library as a click does: the
// editor shows the macro chosen, and the next recording goes into it.
TEST(MacroLibraryProgramTest, TheKeysChooseMacrosAsAClickDoes)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    // More macros than the list shows at once; the n-th holds n + 1 entries, so the editor's rows
    // tell which one is open.
    const int macros = 16;
    const auto nameOf = [](int macro) { return "macro" + std::string(macro < 10 ? "0" : "") + std::to_string(macro); };
    const auto entriesOf = [](int macro) {
        Entries entries;
        for (int e = 0; e <= macro; ++e)
            entries.push_back(e % 2 == 0 ? keyDown('A') : keyUp('A'));
        return entries;
    };
    for (int macro = 0; macro < macros; ++macro)
        session.seedMacro(nameOf(macro), entriesOf(macro));
    ASSERT_TRUE(session.start()) << session.describe();

    size_t shown = 0;
    const auto editorShows = [&](size_t rows) {
        return session.waitForScreen(eventListRect(), [&](const QImage& list) {
            shown = shownRows(list).size();
            return shown == rows;
        });
    };
    session.click(controlPoint(DelayNone)); // the recording at the end holds only its keys
    session.click(rowPoint(nameListRect(), 0));
    ASSERT_TRUE(editorShows(entriesOf(0).size())) << "the editor shows " << shown << " rows";

    const int page = nameListRect().height() / SkinnedList::kRowHeight - 1; // the rows shown, less one
    ASSERT_LT(page, macros - 1);
    struct Variant {
        const char* name;
        const char* keys;
        int macro;
    };
    const Variant variants[] = {
        { "Down chooses the next macro", "Down", 1 },
        { "End chooses the last", "End", macros - 1 },
        { "Up chooses the one before", "Up", macros - 2 },
        { "Home chooses the first", "Home", 0 },
        { "Page Down moves a page on", "Next", page },
        { "Page Up moves a page back", "Prior", 0 },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        session.keys(v.keys);
        EXPECT_TRUE(editorShows(entriesOf(v.macro).size()))
            << "the editor shows " << shown << " rows, not those of " << nameOf(v.macro);
    }

    // After a click on the first macro, Down chooses the second, and a recording goes there.
    session.click(rowPoint(nameListRect(), 0));
    ASSERT_TRUE(editorShows(entriesOf(0).size())) << "the editor shows " << shown << " rows";
    session.keys("Down");
    ASSERT_TRUE(editorShows(entriesOf(1).size())) << "the editor shows " << shown << " rows";
    session.click(controlPoint(recordStop));
    ASSERT_TRUE(waitForAttached(session, false)) << "recording did not start; " << session.describe();
    session.keys("x");
    EXPECT_TRUE(editorShows(2)) << "the editor shows " << shown << " rows";
    session.click(controlPoint(recordStop));
    ASSERT_TRUE(waitForAttached(session, true)) << "recording did not stop; " << session.describe();
    EXPECT_TRUE(fileHolds(session.dataFolder() + "Macros/" + nameOf(1) + ".ini", { keyDown('X'), keyUp('X') }));
    EXPECT_TRUE(fileHolds(session.dataFolder() + "Macros/" + nameOf(0) + ".ini", entriesOf(0)));
}

TEST(MacroLibraryProgramTest, MacrosAreExportedAndImportedThroughTheFileDialogs)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    const Entries demo { keyDown('D'), delayOf(120), keyUp('D'), keyDown('E'), keyUp('E') };
    const Entries other { keyDown('O'), keyUp('O') };
    session.seedMacro("demo", demo);
    const std::string exchange = exchangeFolder(session);
    writeMacro(exchange + "demo.mac", other);
    writeMacro(exchange + "kept.mac", other);
    writeMacro(exchange + "replaced.mac", other);
    ASSERT_TRUE(session.start()) << session.describe();
    session.click(rowPoint(nameListRect(), 0)); // "demo"
    ASSERT_EQ(waitForRowCount(session, eventListRect(), demo.size()), demo.size());

    struct Variant {
        const char* name;
        int item; // 0 export, 1 import
        bool slowClicks;
        std::string typed; // the path typed into the file dialog
        const char* replaceAnswer; // keys that answer the question about replacing a file; null: none asked
        std::string written; // the file that must then hold `entries`
        Entries entries;
        size_t nameRows;
    };
    const Variant variants[] = {
        { "export to a typed .mac name", 0, false, exchange + "first.mac", nullptr, exchange + "first.mac", demo, 1 },
        { "export to a name without extension gets .mac", 0, true, exchange + "second", nullptr,
            exchange + "second.mac", demo, 1 },
        // The dialog knew nothing of the ".mac" to come: the program asks itself, No first.
        { "export onto an existing file without its extension, not replaced", 0, false, exchange + "kept", "Return",
            exchange + "kept.mac", other, 1 },
        { "export onto an existing file without its extension, replaced", 0, true, exchange + "replaced", "alt+y",
            exchange + "replaced.mac", demo, 1 },
        { "import of an exported file makes a macro of its name", 1, true, exchange + "first.mac", nullptr,
            session.dataFolder() + "Macros/first.ini", demo, 2 },
        { "import of a name in use gets a number, the macro of that name stays", 1, false, exchange + "demo.mac",
            nullptr, session.dataFolder() + "Macros/demo(1).ini", other, 3 },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const auto click = [&](QPoint p) { v.slowClicks ? session.slowClick(p) : session.click(p); };
        click(controlPoint(MacroFileMenu));
        const std::optional<ShownWindow> menu = waitForOtherWindow(session);
        ASSERT_TRUE(menu) << "the import/export menu did not open; " << session.describe();
        const int rowHeight = menu->rect.height() / 2;
        clickIn(session, *menu, QPoint(menu->rect.width() / 2, v.item * rowHeight + rowHeight / 2), v.slowClicks);

        std::optional<ShownWindow> dialog;
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            dialog = waitForOtherWindow(session);
            return dialog && dialog->rect.size() != menu->rect.size();
        })) << "no file dialog; "
            << session.describe();
        answerFileDialog(session, *dialog, v.typed);
        if (v.replaceAnswer) {
            std::optional<ShownWindow> question;
            ASSERT_TRUE(ProgramSession::waitFor([&] {
                question = waitForOtherWindow(session);
                return question && question->rect.size() != dialog->rect.size();
            })) << "no question about replacing the file; "
                << describeOtherWindows(session);
            session.xdotool("windowfocus --sync " + question->id + " key " + v.replaceAnswer);
        }
        ASSERT_TRUE(waitUntilOnlyTheMainWindowShows(session)) << "the file dialog stayed; " << session.describe();

        EXPECT_TRUE(fileHolds(v.written, v.entries));
        if (v.item == 0) {
            EXPECT_EQ(IniFile(v.written).readString("Setting", "MacroFilePath", ""), v.written);
        }
        EXPECT_EQ(waitForRowCount(session, nameListRect(), v.nameRows), v.nameRows);
    }
    // The file kept is still the other macro, long after the answer; the macro in the editor
    // stayed what it was.
    EXPECT_TRUE(fileHolds(exchange + "kept.mac", other));
    EXPECT_TRUE(fileHolds(session.dataFolder() + "Macros/demo.ini", demo));
    EXPECT_EQ(waitForRowCount(session, eventListRect(), demo.size()), demo.size());
}

TEST(MacroLibraryProgramTest, ClearingAllKeysUnbindsThemInTheFileAndTheService)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("one", { keyDown('A'), keyUp('A') });
    session.seedMacro("two", { keyDown('B'), keyUp('B') });
    for (const auto& [key, name] : { std::pair { 17, "one" }, std::pair { 20, "two" } }) {
        session.seedConfigValue("GROUP0", "ButtonFunc" + std::to_string(key), std::to_string(kButtonFuncMacro));
        session.seedConfigValue("GROUP0", "MacroName" + std::to_string(key), name);
    }
    ASSERT_TRUE(session.start()) << session.describe();

    const auto macroKeysOfService = [&] { return session.serviceState().value("macro_keys").toArray().size(); };
    const auto boundKeysInConfig = [&] {
        int bound = 0;
        const IniFile config = session.configFile();
        for (int key = 1; key <= kKeysOfAProfile; ++key) {
            const std::string number = std::to_string(key);
            bound += config.readInt("GROUP0", "ButtonFunc" + number, 0) != 0
                || !config.readString("GROUP0", "MacroName" + number, "").empty();
        }
        return bound;
    };

    struct Variant {
        const char* name;
        std::function<void()> bind;
        qsizetype boundKeys;
        int shownKey; // a bound key whose button is watched
        bool slowClick;
    };
    const int draggedKey = 30;
    const QImage unboundLook = session.grab(ProgramSession::keyRect(draggedKey));
    const Variant variants[] = {
        { "keys bound when the program started", [] {}, 2, 16, false },
        { "a key bound by a drag in this run",
            [&] { session.drag(rowPoint(nameListRect(), 1), ProgramSession::keyRect(draggedKey).center(), 8); }, 1,
            draggedKey, true },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        v.bind();
        qsizetype serviceKeys = 0;
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            serviceKeys = macroKeysOfService();
            return serviceKeys == v.boundKeys;
        })) << "the service holds "
            << serviceKeys << " macro keys";

        const QRect key = ProgramSession::keyRect(v.shownKey);
        session.moveTo(controlPoint(ClearKeys)); // no key shows the pointer over it
        const QImage boundLook = session.grab(key);
        v.slowClick ? session.slowClick(controlPoint(ClearKeys)) : session.click(controlPoint(ClearKeys));
        EXPECT_TRUE(session.waitForScreen(key, [&](const QImage& now) { return changedFrom(now, boundLook); }))
            << "the key still looks bound";
        EXPECT_TRUE(ProgramSession::waitFor([&] {
            serviceKeys = macroKeysOfService();
            return serviceKeys == 0;
        })) << "the service still holds "
            << serviceKeys << " macro keys";
        int bound = 0;
        EXPECT_TRUE(ProgramSession::waitFor([&] {
            bound = boundKeysInConfig();
            return bound == 0;
        })) << bound
            << " keys are still bound in config.ini";
    }
    EXPECT_TRUE(session.waitForScreen(ProgramSession::keyRect(draggedKey), [&](const QImage& now) {
        return samePixels(now, unboundLook);
    })) << "the key dragged onto does not look as it did before";
}

} // namespace
} // namespace vexa
