// SPDX-License-Identifier: GPL-3.0-or-later
// The macro controls of the main window on the offscreen platform: each command and message
// reaches the macro library and recorder, and what they change shows in the window.
#include "ui/main_window.h"
#include "ui/window_driver.h"
#include "widgets/warning_dialog.h"
#include "core/config/config_model.h"
#include "core/config/ini_file.h"
#include "widgets/skinned_menu.h"
#include "widgets/skinned_list.h"
#include "ui/macro_editor.h"
#include "core/macros/macro_file.h"
#include "platform/dialog_seams.h"
#include "system/device_session.h"
#include "system/hook_library.h"
#include "ui/main_skin.h"
#include "support/answering_runner.h"
#include "support/temp_dir.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vexa {
namespace {

using namespace vexa::testing;

class ChosenFile : public FileDialogs {
public:
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QString path;
};

class MacroWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataFolder = temp.folder() + "Orvane Vexa/";
        std::filesystem::create_directories(dataFolder + "Macros");
        previousRunner = setDialogRunner(&runner);
        previousFiles = setFileDialogs(&files);
    }
    void TearDown() override
    {
        window.reset();
        setDialogRunner(previousRunner);
        setFileDialogs(previousFiles);
    }

    MainWindow& open()
    {
        MainWindow::Options options;
        options.programFolder = QStringLiteral(VEXA_PROGRAM_DIR);
        options.dataFolder = dataFolder;
        options.startService = false;
        // No hook library: the test posts the hook messages itself.
        options.hookLibraryPath = temp.folder() + "missing/libKBHook.so";
        window = std::make_unique<MainWindow>(std::move(options));
        window->initialize();
        return *window;
    }
    void writeMacro(const std::string& name) { test::writeFile(macroFile(name), "[Macro]\r\nCount=0\r\n"); }
    std::string macroFile(const std::string& name) const { return dataFolder + "Macros/" + name + ".ini"; }
    const MacroControls& macro() { return window->skin().macro; }
    void press(QWidget* control) { testing::press(*window, control); }
    MacroLibrary& library() { return window->macroEditor().library(); }
    MacroRecorder& recorder() { return window->macroEditor().recorder(); }

    test::TempDir temp;
    std::string dataFolder;
    test::AnsweringRunner runner { WarningDialog::Ok };
    ChosenFile files;
    DialogRunner* previousRunner = nullptr;
    FileDialogs* previousFiles = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MacroWindowTest, StartUpListsTheMacrosInNameOrderAndAddCreatesOneThatKeysCanTake)
{
    for (const char* name : { "zulu", "alpha", "mike" })
        writeMacro(name);
    MainWindow& w = open();
    EXPECT_EQ(w.macroNames(), (std::vector<std::string> { "alpha", "mike", "zulu" }));
    ASSERT_EQ(w.skin().macro.nameList->count(), 3);
    EXPECT_EQ(w.skin().macro.nameList->item(0)->text(), QStringLiteral("alpha"));

    w.skin().macro.nameBox->setText(QStringLiteral("bravo"));
    press(macro().addMacro);
    EXPECT_TRUE(std::filesystem::exists(macroFile("bravo")));
    EXPECT_EQ(w.macroNames(), (std::vector<std::string> { "alpha", "bravo", "mike", "zulu" }));
    // The key buttons drag positions of the library the window shows.
    dropOn(w.skin().keys.keyButtons[5], 201);
    EXPECT_EQ(IniFile(dataFolder + "config.ini").readString("GROUP0", "MacroName6", ""), "bravo");

    // A name that cannot be a file name is refused with a message; nothing is written.
    w.skin().macro.nameBox->setText(QStringLiteral("../escape"));
    press(macro().addMacro);
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_FALSE(runner.messages[0].isEmpty());
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "escape.ini"));
    EXPECT_EQ(w.macroNames().size(), 4u);
}

TEST_F(MacroWindowTest, TheNameMenuRescansAndChoosesAndWarnsWhenThereAreNoMacros)
{
    MainWindow& w = open();
    press(macro().chooser);
    EXPECT_EQ(w.macroPicker(), nullptr);
    EXPECT_EQ(runner.asked, 1); // warning 1: no macros

    writeMacro("late"); // written while the program runs: the menu rescans
    press(macro().chooser);
    ASSERT_NE(w.macroPicker(), nullptr);
    EXPECT_EQ(w.macroNames(), (std::vector<std::string> { "late" }));
    chooseInPicker(w, 0);
    EXPECT_EQ(w.macroPicker(), nullptr);
    EXPECT_EQ(library().currentIndex(), 0);
    EXPECT_EQ(w.skin().macro.nameBox->text(), QStringLiteral("late"));

    // A name row is chosen only while the keys page shows.
    writeMacro("other");
    library().scanMacroFolder();
    w.runCommand(w.skin().titleBar.lightingTab);
    clickNameRow(w, 1);
    EXPECT_EQ(library().currentMacro().name, "late");
    w.runCommand(w.skin().titleBar.keysTab);
    clickNameRow(w, 1);
    EXPECT_EQ(library().currentMacro().name, "other");
}

TEST_F(MacroWindowTest, RecordingTakesTheHookMessagesAndSavesOnStop)
{
    writeMacro("demo");
    MainWindow& w = open();
    clickNameRow(w, 0);
    press(macro().delayOptions[2]); // no delays
    EXPECT_EQ(recorder().delayOptionType(), 2);
    press(macro().record);
    ASSERT_EQ(recorder().recorderMode(), MacroRecorder::Record);
    EXPECT_FALSE(w.skin().macro.addMacro->isEnabled()); // the rest of the page is locked

    // The hook library's reports, as its thread emits them: queued to the window.
    HookLibrary& hooks = w.hookLibrary();
    Q_EMIT hooks.keyEvent({ 'A', false, false });
    Q_EMIT hooks.keyEvent({ 'A', false, false }); // the same report again: once
    Q_EMIT hooks.keyEvent({ 'A', true, false });
    Q_EMIT hooks.mouseButton({ HookMouseButton::Right, false });
    Q_EMIT hooks.mouseButton({ HookMouseButton::Right, true });
    EXPECT_EQ(w.skin().macro.eventList->count(), 0); // queued, not handled inside the emit
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.skin().macro.eventList->count() == 4; }));
    press(macro().record);
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Idle);
    EXPECT_TRUE(w.skin().macro.addMacro->isEnabled());

    EXPECT_EQ(readMacroCount(IniFile(macroFile("demo"))), 4);
    EXPECT_EQ(w.skin().macro.eventList->count(), 4);

    // Clearing the keys refreshes the key buttons, which sets the delay choice back to real time.
    press(macro().clearAllKeys);
    EXPECT_EQ(recorder().delayOptionType(), 0);
}

TEST_F(MacroWindowTest, TheImportExportMenuExportsTheCurrentMacroAndImportsACopy)
{
    writeMacro("demo");
    MainWindow& w = open();
    clickNameRow(w, 0);

    files.path = QString::fromStdString(temp.folder() + "shared.mac");
    press(macro().fileMenu);
    ASSERT_NE(w.menu(), nullptr);
    EXPECT_EQ(w.menuKind(), MenuKind::MacroFile);
    chooseMenuItem(w, 0);
    EXPECT_EQ(w.menuKind(), std::nullopt);
    ASSERT_TRUE(std::filesystem::exists(temp.folder() + "shared.mac"));

    press(macro().fileMenu);
    chooseMenuItem(w, 1);
    EXPECT_EQ(w.macroNames(), (std::vector<std::string> { "demo", "shared" }));

    // A name typed without ".mac" is completed; the file under the completed name was never
    // offered to the dialog's own replace question, so the program asks before replacing it.
    test::writeFile(temp.folder() + "shared.mac", "keep");
    files.path = QString::fromStdString(temp.folder() + "shared");
    runner.answer = QMessageBox::No;
    press(macro().fileMenu);
    chooseMenuItem(w, 0);
    EXPECT_EQ(runner.asked, 1);
    EXPECT_EQ(test::readFile(temp.folder() + "shared.mac"), "keep");
    runner.answer = QMessageBox::Yes;
    press(macro().fileMenu);
    chooseMenuItem(w, 0);
    EXPECT_EQ(runner.asked, 2);
    EXPECT_NE(test::readFile(temp.folder() + "shared.mac"), "keep");
}

} // namespace
} // namespace vexa
