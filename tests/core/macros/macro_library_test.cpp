// SPDX-License-Identifier: GPL-3.0-or-later
// The macro library against a temporary macro folder: listing, choosing, adding, deleting,
// filtering, saving with its key upload, export and import.
#include "core/macros/macro_editor_fakes.h"
#include "support/macro_test_folder.h"

#include "core/config/config_model.h"
#include "core/config/ini_file.h"
#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "core/macros/macro_file.h"
#include "core/macros/macro_library.h"
#include "core/macros/macro_recorder.h"

#include "core/config/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <filesystem>
#include <memory>

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeEventListView;
using test::FakeHooks;
using test::FakeLibraryView;

class MacroLibraryTest : public test::MacroFolderTest {
protected:
    void SetUp() override
    {
        MacroFolderTest::SetUp();
        m_library = std::make_unique<MacroLibrary>(macroFolder());
        m_library->setView(&view);
        m_library->eventList().setView(&events);
        m_recorder = std::make_unique<MacroRecorder>(*m_library);
        m_recorder->setHooks(&hooks);
        m_library->setRecorder(m_recorder.get());
        m_library->setAppliedConfig(&applied);
    }

    MacroLibrary& library() { return *m_library; }
    MacroRecorder& recorder() { return *m_recorder; }

    /// A macro file with these entries, as the program writes it.
    void writeMacro(const std::string& name, const std::vector<MacroEvent>& entries = {})
    {
        writeMacroFile(name + ".ini", entries);
    }
    void writeMacroFile(const std::string& fileName, const std::vector<MacroEvent>& entries = {})
    {
        CurrentMacro macro;
        for (const MacroEvent& entry : entries)
            macro.appendEvent(entry);
        ASSERT_TRUE(vexa::writeMacroFile(macroFolder() + fileName, macro));
    }
    int positionOf(const std::string& name)
    {
        const auto& names = library().macroNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(macroFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    /// Count and entries of a macro file.
    static std::pair<int32_t, MacroEvents> readMacro(const std::string& path)
    {
        const IniFile file(path);
        MacroEvents entries {};
        readMacroEvents(file, entries);
        return { readMacroCount(file), entries };
    }

    void bindKey(int profile, int key, const std::string& name)
    {
        KeyAssignment& assignment = applied.profiles[static_cast<size_t>(profile)].keys[static_cast<size_t>(key)];
        assignment.ButtonFunc = kButtonFuncMacro;
        copyToField(name, assignment.MacroName);
    }

    FakeLibraryView view;
    FakeEventListView events;
    FakeHooks hooks;
    ConfigData applied {};

private:
    std::unique_ptr<MacroLibrary> m_library;
    std::unique_ptr<MacroRecorder> m_recorder;
};

const MacroEvent kPressA { 1, codeOfVirtualKey(0x41) };
const MacroEvent kReleaseA { 0, codeOfVirtualKey(0x41) };

TEST_F(MacroLibraryTest, ScanListsEveryIniFileInNameOrderWithoutIni)
{
    writeMacro("x.ini");
    writeMacro("first");
    writeMacro("mid.inixy");
    writeText(macroFolder() + "notes.txt", "not a macro");
    fs::create_directory(macroFolder() + "folder.ini");

    EXPECT_TRUE(library().scanMacroFolder());

    // Sorted whatever order the folder listing gives; "x.ini.ini" is listed as x.
    const std::vector<std::string> expected { "first", "midxy", "x" };
    EXPECT_EQ(library().macroNames(), expected);
    EXPECT_EQ(view.nameRows, expected);
    EXPECT_EQ(view.filterText, "");
}

// The macro files may come from a case-blind system, where "*.ini" matches any case.
TEST_F(MacroLibraryTest, ScanListsIniFilesOfEveryLetterCaseAndTheyOpenAndSave)
{
    writeMacroFile("Foo.INI", { kPressA, kReleaseA });
    writeMacroFile("bar.Ini");
    writeMacroFile("twice.ini");
    writeMacroFile("twice.INI");
    writeMacroFile("y.INI.ini");
    writeText(macroFolder() + "notes.inix", "not a macro");

    EXPECT_TRUE(library().scanMacroFolder());
    const std::vector<std::string> expected { "bar", "Foo", "twice", "y" };
    EXPECT_EQ(library().macroNames(), expected);
    EXPECT_EQ(view.nameRows, expected);

    ASSERT_TRUE(library().chooseByMenu(positionOf("Foo")));
    EXPECT_EQ(library().currentMacro().count, 2);
    EXPECT_EQ(events.rows.size(), 2u);
    library().currentMacro().clearEvents();
    EXPECT_EQ(library().saveMacroFile(), MacroLibrary::SaveResult::Saved);
    EXPECT_EQ(readMacro(macroFolder() + "Foo.INI").first, 0) << "the save goes into the file the macro came from";
    EXPECT_FALSE(fs::exists(macroFolder() + "Foo.ini"));
    EXPECT_EQ(library().macroNames(), expected);
}

// Names are listed as a case-blind folder listing orders them, whatever order the files come in.
TEST_F(MacroLibraryTest, ScanListsNamesInCaseBlindOrder)
{
    for (const char* name : { "Zed", "beta", "_under", "abc", "alpha", "ABC", "Bravo", "9lives", "Abc", "ab" })
        writeMacro(name);

    EXPECT_TRUE(library().scanMacroFolder());

    // Capitals before small letters only between names that differ in case alone.
    const std::vector<std::string> expected { "9lives", "ab", "ABC", "Abc", "abc", "alpha", "beta", "Bravo", "Zed",
        "_under" };
    EXPECT_EQ(library().macroNames(), expected);
    EXPECT_EQ(view.nameRows, expected);
}

TEST_F(MacroLibraryTest, ScanOfAnEmptyOrMissingFolderFailsWithAnEmptyList)
{
    view.nameRows = { "stale" };
    EXPECT_FALSE(library().scanMacroFolder());
    EXPECT_TRUE(library().macroNames().empty());
    EXPECT_TRUE(view.nameRows.empty());
    EXPECT_EQ(view.filterText, "unchanged");

    MacroLibrary missing(macroFolder() + "nowhere/");
    EXPECT_FALSE(missing.scanMacroFolder());
    EXPECT_TRUE(missing.macroNames().empty());
}

TEST_F(MacroLibraryTest, FilterKeepsNamesHoldingTheTextAndARescanClearsIt)
{
    for (const char* name : { "Ab", "xab", "abc" })
        writeMacro(name);
    library().scanMacroFolder();

    library().setFilter("ab");
    std::vector<std::string> shown = view.nameRows;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string> { "abc", "xab" }));
    // Each shown row names the position of its own macro, for a drag and for a click.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(library().macroNames()[static_cast<size_t>(library().macroOfRow(row))],
            view.nameRows[static_cast<size_t>(row)]);
    EXPECT_EQ(library().macroOfRow(2), -1);

    // A click on a filtered row chooses the macro that row shows; a row past the shown ones
    // (though inside the number of names) chooses nothing.
    EXPECT_TRUE(library().chooseRow(1));
    EXPECT_EQ(library().currentMacro().name, view.nameRows[1]);
    EXPECT_EQ(view.selectedNameRow, 1);
    EXPECT_FALSE(library().chooseRow(2));
    EXPECT_EQ(library().currentMacro().name, view.nameRows[1]);

    view.filterText = "ab";
    EXPECT_EQ(library().saveMacroFile(), MacroLibrary::SaveResult::Saved);
    EXPECT_EQ(view.filterText, "");
    EXPECT_EQ(view.nameRows.size(), 3u);

    library().setFilter("");
    EXPECT_EQ(view.nameRows.size(), 3u);
}

TEST_F(MacroLibraryTest, ShowMacroLoadsTheEntriesUpToTheFirstCodeZero)
{
    writeMacro("keys", { kPressA, { 250, kMacroDelayCode }, kReleaseA, { 1, 0 }, kPressA });
    writeMacro("other");
    library().scanMacroFolder();
    const int row
        = static_cast<int>(std::find(view.nameRows.begin(), view.nameRows.end(), "keys") - view.nameRows.begin());

    ASSERT_TRUE(library().chooseRow(row));

    EXPECT_EQ(view.buttonText, "keys");
    EXPECT_EQ(view.nameBoxText, "keys");
    EXPECT_EQ(view.selectedNameRow, row);
    EXPECT_EQ(library().currentIndex(), row);
    EXPECT_EQ(library().currentMacro().count, 3);
    const std::string nameA(keyName(kPressA.code));
    const std::vector<EventRow> expected { { nameA, kBmpEventDown }, { "250 MS", kBmpEventDelay },
        { nameA, kBmpEventUp } };
    EXPECT_EQ(events.rows, expected);
    EXPECT_EQ(library().eventList().rows(), expected);
    EXPECT_EQ(events.selected, 2);
}

TEST_F(MacroLibraryTest, ChooseByMenuTakesAPositionOfMacroNames)
{
    writeMacro("one", { kPressA, kReleaseA });
    library().scanMacroFolder();

    EXPECT_FALSE(library().chooseByMenu(-1));
    EXPECT_FALSE(library().chooseByMenu(1));
    EXPECT_TRUE(library().currentMacro().name.empty());

    EXPECT_TRUE(library().chooseByMenu(0));
    EXPECT_EQ(library().currentMacro().name, "one");
    EXPECT_EQ(events.rows.size(), 2u);
}

TEST_F(MacroLibraryTest, AddTakesTheFirstFreeNumberedNameAndCreatesAnEmptyMacro)
{
    writeMacro("abc", { kPressA, kReleaseA });
    writeMacro("abc(1)");
    library().scanMacroFolder();
    library().chooseByMenu(
        static_cast<int>(std::find(library().macroNames().begin(), library().macroNames().end(), "abc")
            - library().macroNames().begin()));
    view.nameBoxText = "abc";

    const MacroLibrary::AddResult result = library().addMacro("abc");

    EXPECT_EQ(result.status, MacroLibrary::AddStatus::Added);
    EXPECT_EQ(result.name, "abc(2)");
    EXPECT_EQ(view.buttonText, "abc(2)");
    EXPECT_EQ(view.nameBoxText, "abc");
    EXPECT_EQ(library().currentMacro().name, "abc(2)");
    EXPECT_EQ(library().macroNames()[static_cast<size_t>(library().currentIndex())], "abc(2)");
    EXPECT_EQ(library().currentMacro().count, 0);
    EXPECT_TRUE(events.rows.empty());
    EXPECT_EQ(hooks.calls, (std::vector<std::string> { "removehook", "removemousehook" }));

    const auto [count, entries] = readMacro(macroFolder() + "abc(2).ini");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(entries, MacroEvents {});
    // The macro that was current is saved first and keeps its entries.
    EXPECT_EQ(readMacro(macroFolder() + "abc.ini").first, 2);
}

TEST_F(MacroLibraryTest, AddWithAnEmptyNameLeavesEverythingAsItWas)
{
    writeMacro("keep", { kPressA, kReleaseA });
    library().scanMacroFolder();
    library().chooseByMenu(0);
    const std::string before = readText(macroFolder() + "keep.ini");

    const MacroLibrary::AddResult result = library().addMacro("");

    EXPECT_EQ(result.status, MacroLibrary::AddStatus::EmptyName);
    EXPECT_EQ(library().currentMacro().name, "keep");
    EXPECT_EQ(library().currentMacro().count, 2);
    EXPECT_EQ(readText(macroFolder() + "keep.ini"), before);
    EXPECT_EQ(filesInFolder(), (std::vector<std::string> { "keep.ini" }));
    EXPECT_FALSE(kEnterMacroNameText.empty());
}

TEST_F(MacroLibraryTest, AddRefusesNamesThatCannotBeFileNamesAndWritesNothing)
{
    writeMacro("keep", { kPressA, kReleaseA });
    library().scanMacroFolder();
    library().chooseByMenu(0);

    struct Case {
        std::string name;
        MacroLibrary::AddStatus status;
    };
    const Case cases[] = {
        { "a/b", MacroLibrary::AddStatus::UnusableName },
        { "../escape", MacroLibrary::AddStatus::UnusableName },
        { "..", MacroLibrary::AddStatus::UnusableName },
        { "back\\slash", MacroLibrary::AddStatus::UnusableName },
        { "tab\there", MacroLibrary::AddStatus::UnusableName },
        // The folder scan would read these files back as other names.
        { "combo.ini", MacroLibrary::AddStatus::UnusableName },
        { "combo.INI", MacroLibrary::AddStatus::UnusableName },
        { "a.Ini.b", MacroLibrary::AddStatus::UnusableName },
        { std::string(300, 'n'), MacroLibrary::AddStatus::NameTooLong },
        { std::string(50, 'n'), MacroLibrary::AddStatus::NameTooLong }, // a key could not hold the name
        { std::string(48, 'n') + "\xF0\x9F\x94\xA5", MacroLibrary::AddStatus::NameTooLong }, // 50 UTF-16 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MacroLibrary::AddResult result = library().addMacro(c.name);
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(macroNameMessage(library().checkName(c.name)).empty());
        EXPECT_EQ(filesInFolder(), (std::vector<std::string> { "keep.ini" }));
        EXPECT_EQ(library().currentMacro().name, "keep");
        EXPECT_EQ(library().currentMacro().count, 2);
        EXPECT_EQ(events.rows.size(), 2u);
    }
    EXPECT_FALSE(fs::exists(root() / "escape.ini"));
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_EQ(library().addMacro(std::string(49, 'n')).status, MacroLibrary::AddStatus::Added);
}

TEST_F(MacroLibraryTest, DeleteAsksFirstAndLeavesBoundKeysAlone)
{
    EXPECT_EQ(library().deleteMacro([] { return true; }), MacroLibrary::DeleteResult::NoMacros);

    writeMacro("gone", { kPressA, kReleaseA });
    writeMacro("stays");
    library().scanMacroFolder();
    EXPECT_EQ(library().deleteMacro([] { return true; }), MacroLibrary::DeleteResult::NothingChosen);

    library().chooseByMenu(
        static_cast<int>(std::find(library().macroNames().begin(), library().macroNames().end(), "gone")
            - library().macroNames().begin()));
    int asked = 0;
    EXPECT_EQ(library().deleteMacro([&] {
        ++asked;
        return false;
    }),
        MacroLibrary::DeleteResult::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs::exists(macroFolder() + "gone.ini"));
    EXPECT_EQ(library().currentMacro().count, 2);

    bindKey(0, 7, "gone");
    const auto keysBefore = std::make_unique<ConfigData>(applied);
    EXPECT_EQ(library().deleteMacro([] { return true; }), MacroLibrary::DeleteResult::Deleted);

    EXPECT_EQ(filesInFolder(), (std::vector<std::string> { "stays.ini" }));
    EXPECT_EQ(library().macroNames(), (std::vector<std::string> { "stays" }));
    EXPECT_EQ(view.buttonText, kNoMacroChosenText);
    EXPECT_EQ(view.nameBoxText, "");
    EXPECT_TRUE(library().currentMacro().name.empty());
    EXPECT_EQ(library().currentMacro().count, 0);
    EXPECT_EQ(library().currentMacro().events, MacroEvents {});
    EXPECT_EQ(library().currentIndex(), -1);
    EXPECT_TRUE(events.rows.empty());
    EXPECT_EQ(recorder().recorderMode(), 0);
    EXPECT_EQ(hooks.calls, (std::vector<std::string> { "removehook", "removemousehook" }));
    EXPECT_EQ(fieldText(applied.profiles[0].keys[7].MacroName), "gone");
    EXPECT_EQ(applied.profiles[0].keys[7].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(0, std::memcmp(keysBefore.get(), &applied, sizeof(ConfigData)));
}

TEST_F(MacroLibraryTest, SavingAMacroBoundToKeysOfTheCurrentProfileUploadsOnce)
{
    writeMacro("bound");
    writeMacro("free");
    writeMacro("elsewhere");
    library().scanMacroFolder();
    applied.Profile = 1;
    bindKey(1, 3, "bound");
    bindKey(1, 40, "bound");
    bindKey(0, 5, "elsewhere"); // another profile: not on the keyboard now
    copyToField("free", applied.profiles[1].keys[9].MacroName); // a name, but the key plays no macro

    struct Case {
        const char* name;
        int uploads;
    };
    for (const Case c : { Case { "bound", 1 }, Case { "free", 0 }, Case { "elsewhere", 0 } }) {
        SCOPED_TRACE(c.name);
        view.uploads = 0;
        library().chooseByMenu(
            static_cast<int>(std::find(library().macroNames().begin(), library().macroNames().end(), c.name)
                - library().macroNames().begin()));
        EXPECT_EQ(library().saveMacroFile(), MacroLibrary::SaveResult::Saved);
        EXPECT_EQ(view.uploads, c.uploads);
    }
}

TEST_F(MacroLibraryTest, SaveWithoutACurrentMacroWritesNothing)
{
    EXPECT_EQ(library().saveMacroFile(), MacroLibrary::SaveResult::NothingToSave);
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(MacroLibraryTest, ExportThenImportNumbersTheNameOnAClash)
{
    writeMacro("abc", { kPressA, { 40, kMacroDelayCode }, kReleaseA });
    library().scanMacroFolder();
    EXPECT_TRUE(library().exportFileName().empty());
    EXPECT_FALSE(library().exportMacro((root() / "nothing.mac").string()));
    EXPECT_FALSE(fs::exists(root() / "nothing.mac"));
    library().chooseByMenu(0);

    EXPECT_EQ(library().exportFileName(), "abc.mac");
    const std::string exported = (root() / "abc.mac").string();
    ASSERT_TRUE(library().exportMacro(exported));
    EXPECT_EQ(filesInFolder(), (std::vector<std::string> { "abc.ini" }));
    const auto [count, entries] = readMacro(exported);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(entries, library().currentMacro().events);
    EXPECT_NE(readText(exported).find("MacroFilePath=" + exported), std::string::npos);

    const MacroLibrary::ImportResult first = library().importMacro(exported);
    EXPECT_EQ(first.status, MacroLibrary::ImportStatus::Imported);
    EXPECT_EQ(first.name, "abc(1)");
    const MacroLibrary::ImportResult second = library().importMacro(exported);
    EXPECT_EQ(second.name, "abc(2)");
    EXPECT_EQ(filesInFolder(), (std::vector<std::string> { "abc(1).ini", "abc(2).ini", "abc.ini" }));
    EXPECT_EQ(readText(macroFolder() + "abc(1).ini"), readText(exported));
    // The imported macro does not become current.
    EXPECT_EQ(library().currentMacro().name, "abc");
    EXPECT_EQ(view.nameRows.size(), 3u);
}

TEST_F(MacroLibraryTest, ImportNeverOverwritesAndRefusesUnusableTitles)
{
    writeMacro("x.ini"); // listed as x
    library().scanMacroFolder();
    const std::string before = readText(macroFolder() + "x.ini.ini");
    const std::string source = (root() / "x.ini.mac").string();
    writeText(source, "[Setting]\r\nCount=0\r\n");

    // The title "x.ini" would be listed as x: it is refused, nothing is copied.
    EXPECT_EQ(library().importMacro(source).status, MacroLibrary::ImportStatus::UnusableName);
    EXPECT_EQ(readText(macroFolder() + "x.ini.ini"), before);

    // A file that appeared after the last scan is not a listed name, but it exists: nothing is copied.
    writeMacro("late", { kPressA });
    const std::string late = readText(macroFolder() + "late.ini");
    const std::string lateSource = (root() / "late.mac").string();
    writeText(lateSource, readText(macroFolder() + "late.ini"));
    const MacroLibrary::ImportResult clash = library().importMacro(lateSource);
    EXPECT_EQ(clash.status, MacroLibrary::ImportStatus::NotCopied);
    EXPECT_EQ(clash.error, FileError::system(EEXIST));
    EXPECT_EQ(clash.target, macroFolder() + "late.ini");
    EXPECT_EQ(readText(macroFolder() + "late.ini"), late);
    fs::remove(macroFolder() + "late.ini");

    const std::string badTitle = (root() / "line\nbreak.mac").string();
    writeText(badTitle, "[Setting]\r\n");
    EXPECT_EQ(library().importMacro(badTitle).status, MacroLibrary::ImportStatus::UnusableName);
    const std::string longTitle = (root() / (std::string(254, 'l') + ".mac")).string();
    writeText(longTitle, "[Setting]\r\n");
    EXPECT_EQ(library().importMacro(longTitle).status, MacroLibrary::ImportStatus::NameTooLong);
    EXPECT_EQ(filesInFolder(), (std::vector<std::string> { "x.ini.ini" }));

    EXPECT_EQ(library().importMacro((root() / "missing.mac").string()).status, MacroLibrary::ImportStatus::Refused);
    EXPECT_EQ(filesInFolder(), (std::vector<std::string> { "x.ini.ini" }));
}

TEST_F(MacroLibraryTest, ImportRefusesWhatIsNoReadableMacroAndCopiesNothing)
{
    std::string large;
    while (large.size() <= kMaxReadFileBytes)
        large += "[Setting]\r\nCount=0\r\n";
    writeText((root() / "large.mac").string(), large);
    writeText((root() / "notes.mac").string(), "[Setting]\r\nCount=2\r\nMacroSetting_0=00FF\r\n");
    fs::create_directory(root() / "folder.mac");
    ASSERT_EQ(::mkfifo((root() / "fifo.mac").c_str(), 0600), 0);
    struct Case {
        std::string path;
        FileError error;
    };
    const Case cases[] = {
        { (root() / "large.mac").string(), FileError::of(FileError::Kind::TooLarge) },
        { (root() / "notes.mac").string(), FileError::of(FileError::Kind::WrongContent) },
        { (root() / "folder.mac").string(), FileError::of(FileError::Kind::NotRegularFile) },
        { (root() / "fifo.mac").string(), FileError::of(FileError::Kind::NotRegularFile) },
        { "/dev/zero", FileError::of(FileError::Kind::NotRegularFile) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const MacroLibrary::ImportResult result = library().importMacro(c.path);
        EXPECT_EQ(result.status, MacroLibrary::ImportStatus::Refused);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(filesInFolder().empty());
    }
}

TEST_F(MacroLibraryTest, AddThatCannotWriteAFileKeepsTheMacroShown)
{
    writeMacro("keep", { kPressA, kReleaseA });
    // A folder where the new macro's file would go: the scan lists no such macro.
    fs::create_directory(macroFolder() + "fresh.ini");
    library().scanMacroFolder();
    library().chooseByMenu(positionOf("keep"));

    const MacroLibrary::AddResult fresh = library().addMacro("fresh");
    EXPECT_EQ(fresh.status, MacroLibrary::AddStatus::NotCreated);
    EXPECT_EQ(fresh.path, macroFolder() + "fresh.ini");
    EXPECT_EQ(fresh.error, FileError::of(FileError::Kind::NotRegularFile));
    EXPECT_EQ(library().macroNames(), std::vector<std::string> { "keep" });
    EXPECT_EQ(library().currentMacro().name, "keep");
    EXPECT_EQ(library().currentMacro().count, 2);
    EXPECT_EQ(events.rows.size(), 2u);
    EXPECT_EQ(library().currentIndex(), positionOf("keep"));
    EXPECT_EQ(view.buttonText, "keep");

    // The macro shown cannot be saved: nothing is added, the editor keeps it, the view is told.
    fs::remove(macroFolder() + "keep.ini");
    fs::create_directory(macroFolder() + "keep.ini");
    EXPECT_EQ(library().addMacro("other").status, MacroLibrary::AddStatus::NotSaved);
    ASSERT_EQ(view.notSaved.size(), 1u);
    EXPECT_EQ(view.notSaved[0].first, macroFolder() + "keep.ini");
    EXPECT_EQ(view.notSaved[0].second, FileError::of(FileError::Kind::NotRegularFile));
    EXPECT_FALSE(fs::exists(macroFolder() + "other.ini"));
    EXPECT_EQ(library().currentMacro().name, "keep");
    EXPECT_EQ(events.rows.size(), 2u);
}

TEST_F(MacroLibraryTest, EachRefusedNameHasItsOwnReason)
{
    struct Case {
        std::string name;
        MacroNameCheck check;
        std::string_view message;
    };
    const Case cases[] = {
        { ".", MacroNameCheck::Reserved, kReservedMacroNameText },
        { "..", MacroNameCheck::Reserved, kReservedMacroNameText },
        { "x.ini", MacroNameCheck::HoldsExtension, kMacroNameWithExtensionText },
        { "a.INI.b", MacroNameCheck::HoldsExtension, kMacroNameWithExtensionText },
        { "a/b", MacroNameCheck::Unusable, kUnusableMacroNameText },
        { "tab\there", MacroNameCheck::Unusable, kUnusableMacroNameText },
        { std::string(60, 'n'), MacroNameCheck::TooLong, kMacroNameTooLongText },
        { "fine", MacroNameCheck::Usable, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library().checkName(c.name), c.check);
        EXPECT_EQ(macroNameMessage(library().checkName(c.name)), c.message);
    }
}

TEST_F(MacroLibraryTest, OpeningTheNameMenuRemovesTheHooksAndRescans)
{
    EXPECT_FALSE(library().prepareNameMenu());
    EXPECT_EQ(hooks.calls, (std::vector<std::string> { "removehook", "removemousehook" }));
    writeMacro("late");
    EXPECT_TRUE(library().prepareNameMenu());
    EXPECT_EQ(view.nameRows, (std::vector<std::string> { "late" }));
}

} // namespace
} // namespace vexa
