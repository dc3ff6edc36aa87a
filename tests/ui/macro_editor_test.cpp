// SPDX-License-Identifier: GPL-3.0-or-later
// The macro area on the default skin's controls (offscreen): what the library and the recorder
// report reaches the name list, the event list, the name button and the boxes.
#include "support/macro_test_folder.h"

#include "widgets/key_button.h"
#include "widgets/skinned_push_button.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_list.h"
#include "ui/macro_editor.h"
#include "core/macros/macro_file.h"
#include "platform/dialog_seams.h"
#include "platform/translations.h"
#include "support/qt_test_support.h"
#include "core/device/service_frame.h"
#include "ui/main_skin.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTranslator>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace vexa {
namespace {

namespace fs = std::filesystem;

const QString kProgramFolder = QStringLiteral(VEXA_PROGRAM_DIR);

/// The file dialogs, answered with a fixed path.
class AnsweredFiles : public FileDialogs {
public:
    QString answer;
    QString proposed;
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString&) override
    {
        proposed = folder;
        return answer;
    }
    QString saveFileName(QWidget*, const QString&, const QString& folder, const QString&) override
    {
        proposed = folder;
        return answer;
    }
};

class MacroEditorTest : public test::MacroFolderTest {
protected:
    void SetUp() override
    {
        MacroFolderTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_skin = MainSkin::buildSkin(m_window.get(), kProgramFolder);
        MacroEditor::Callbacks callbacks;
        callbacks.askWarning = [this](Warning kind) {
            warnings.push_back(static_cast<int>(kind));
            return confirm;
        };
        callbacks.keysPageShown = [this] { return keysPage; };
        m_editor = std::make_unique<MacroEditor>(
            *m_skin, m_window.get(), macroFolder(), kProgramFolder, nullptr, nullptr, callbacks);
        QObject::connect(
            m_editor.get(), &MacroEditor::keyboardAttachRequested, [this] { commands.push_back(kCmdAttach); });
        QObject::connect(
            m_editor.get(), &MacroEditor::keyboardDetachRequested, [this] { commands.push_back(kCmdDetach); });
        QObject::connect(m_editor.get(), &MacroEditor::keyUploadRequested, [this] { ++uploads; });
        QObject::connect(
            m_editor.get(), &MacroEditor::messageForUser, [this](const QString& text) { messages.push_back(text); });
        m_previousFiles = setFileDialogs(&files);
    }
    void TearDown() override { setFileDialogs(m_previousFiles); }

    MacroEditor& editor() { return *m_editor; }
    MainSkin& skin() { return *m_skin; }
    SkinnedList& names() { return *m_skin->macro.nameList; }
    SkinnedList& events() { return *m_skin->macro.eventList; }
    QLineEdit& nameBox() { return *m_skin->macro.nameBox; }
    QLineEdit& filterBox() { return *m_skin->macro.filterBox; }

    QStringList rows(const SkinnedList& list) const
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.rowText(row);
        return texts;
    }

    void writeMacro(const std::string& name, const std::vector<MacroEvent>& entries)
    {
        CurrentMacro macro;
        for (const MacroEvent& entry : entries)
            macro.appendEvent(entry);
        ASSERT_TRUE(writeMacroFile(macroFolder() + name + ".ini", macro));
    }

    std::vector<uint16_t> commands;
    int uploads = 0;
    std::vector<int> warnings;
    bool confirm = true;
    QStringList messages;
    bool keysPage = true;
    AnsweredFiles files;

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<MainSkin> m_skin;
    std::unique_ptr<MacroEditor> m_editor;
    FileDialogs* m_previousFiles = nullptr;
};

TEST_F(MacroEditorTest, AddFilterAndChooseShowOnTheControls)
{
    writeMacro("abc", { { 1, 240 }, { 15, kMacroDelayCode }, { 0, 240 } });
    writeMacro("xyz", {});
    editor().library().scanMacroFolder();
    filterBox().setText(QStringLiteral("b"));
    editor().applyNameFilter();
    EXPECT_EQ(rows(names()), QStringList { QStringLiteral("abc") });
    // The filtered row drags its own macro's number.
    EXPECT_EQ(names().dragNumberOf(0), 200 + editor().library().macroOfRow(0));

    keysPage = false;
    editor().nameRowClicked(0);
    EXPECT_TRUE(editor().library().currentMacro().name.empty());
    keysPage = true;
    editor().nameRowClicked(0);
    EXPECT_EQ(editor().library().currentMacro().name, "abc");
    EXPECT_EQ(nameBox().text(), QStringLiteral("abc"));
    const QString left = QString::fromStdString(eventText({ 1, 240 }));
    EXPECT_EQ(rows(events()), (QStringList { left, QStringLiteral("15 MS"), left }));
    EXPECT_EQ(events().count(), 3);
    EXPECT_EQ(events().rowData(1), kBmpEventDelay);
    EXPECT_EQ(events().currentRow(), 2);

    nameBox().setText(QStringLiteral("abc"));
    editor().addNamedMacro();
    EXPECT_EQ(editor().library().currentMacro().name, "abc(1)");
    EXPECT_TRUE(fs::exists(macroFolder() + "abc(1).ini"));
    EXPECT_EQ(filterBox().text(), QString());
    EXPECT_EQ(names().count(), 3);
    EXPECT_EQ(events().count(), 0);
}

TEST_F(MacroEditorTest, RefusedNamesAndAnEmptyNameBoxShowAMessage)
{
    nameBox().setText(QString());
    editor().addNamedMacro();
    nameBox().setText(QStringLiteral("a/b"));
    editor().addNamedMacro();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toStdString(), kEnterMacroNameText);
    EXPECT_EQ(messages[1].toStdString(), kUnusableMacroNameText);
    EXPECT_TRUE(fs::is_empty(macroFolder()));

    editor().deleteChosenMacro();
    EXPECT_EQ(warnings, std::vector<int> { 1 });
    editor().toggleRecording();
    EXPECT_EQ(warnings, (std::vector<int> { 1, 2 }));
}

/// The program's translations installed for `locale` while it lives, removed after.
class InstalledTranslations {
public:
    explicit InstalledTranslations(const QLocale& locale)
    {
        found = installTranslations(*QCoreApplication::instance(), kProgramFolder + QStringLiteral("translations"), locale);
    }
    ~InstalledTranslations()
    {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    bool found = false;
};

TEST_F(MacroEditorTest, TheChooserAndTheMessagesSpeakTheLanguageOfTheLocale)
{
    struct Case {
        QLocale locale;
        bool translated;
        const char* chooser;
        const char* emptyName;
        const char* unusableName;
        const char* tooLong;
    };
    const Case cases[] = {
        { QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China), true, "请选择宏",
            "请在下方为宏输入一个名字，再按+号键添加宏",
            "宏名称不能用作文件名：不能含有 /、\\ 或控制字符，请换一个名字", "宏名称太长，请换一个短一些的名字" },
        // No translation of the program: English, and Qt's own translations stay out too.
        { QLocale(QLocale::German, QLocale::Germany), false, "Choose a macro",
            "Enter a name for the macro below, then press the + key to add it",
            "The macro name cannot be used as a file name: it may not contain / or \\ or control characters; please "
            "choose another name",
            "The macro name is too long; please choose a shorter name" },
        { QLocale(QLocale::English, QLocale::UnitedStates), false, "Choose a macro",
            "Enter a name for the macro below, then press the + key to add it",
            "The macro name cannot be used as a file name: it may not contain / or \\ or control characters; please "
            "choose another name",
            "The macro name is too long; please choose a shorter name" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const InstalledTranslations translations(c.locale);
        EXPECT_EQ(translations.found, c.translated);
        EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty(), !c.translated);
        // A window built now shows the chooser's caption in the language.
        QWidget window;
        const std::unique_ptr<MainSkin> skin = MainSkin::buildSkin(&window, kProgramFolder);
        const auto* chooser = skin->macro.chooser;
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->caption(), QString::fromUtf8(c.chooser));

        messages.clear();
        nameBox().setText(QString());
        editor().addNamedMacro();
        nameBox().setText(QStringLiteral("a/b"));
        editor().addNamedMacro();
        nameBox().setText(QString(300, QLatin1Char('x')));
        editor().addNamedMacro();
        EXPECT_EQ(messages,
            (QStringList { QString::fromUtf8(c.emptyName), QString::fromUtf8(c.unusableName),
                QString::fromUtf8(c.tooLong) }));
    }
}

TEST_F(MacroEditorTest, RecordingLocksTheAreaAndFillsTheEventList)
{
    nameBox().setText(QStringLiteral("rec"));
    editor().addNamedMacro();
    editor().setDelayOption(2);
    editor().toggleRecording();
    EXPECT_EQ(commands, std::vector<uint16_t> { kCmdDetach });
    EXPECT_TRUE(events().isLocked());
    EXPECT_FALSE(names().isEnabled());
    EXPECT_FALSE(nameBox().isEnabled());
    EXPECT_FALSE(skin().keys.keyButtons[0]->isEnabled());
    EXPECT_TRUE(skin().macro.record->pictureFile(ShapedWidget::Normal).endsWith(QStringLiteral("skins/Stop.bmp")));
    EXPECT_TRUE(skin().macro.record->pictureFile(ShapedWidget::Hover).endsWith(QStringLiteral("skins/Stop1.bmp")));

    EXPECT_TRUE(editor().recorder().onHookKey({ 0x41, false, false }));
    EXPECT_TRUE(editor().recorder().onHookKey({ 0x41, true, false }));
    EXPECT_EQ(events().count(), 2);
    EXPECT_EQ(events().rowData(0), kBmpEventDown);
    EXPECT_EQ(events().rowData(1), kBmpEventUp);

    editor().toggleRecording();
    EXPECT_EQ(commands, (std::vector<uint16_t> { kCmdDetach, kCmdAttach }));
    EXPECT_FALSE(events().isLocked());
    EXPECT_TRUE(names().isEnabled());
    EXPECT_TRUE(skin().keys.keyButtons[0]->isEnabled());
    EXPECT_TRUE(skin().macro.record->pictureFile(ShapedWidget::Normal).endsWith(QStringLiteral("skins/Record.bmp")));

    // Delete entry works on the list's selection: the press takes its release with it.
    events().setCurrentRow(0);
    editor().deleteSelectedStep();
    EXPECT_EQ(events().count(), 0);
    EXPECT_EQ(editor().library().currentMacro().count, 0);
}

TEST_F(MacroEditorTest, ExportAndImportGoThroughTheFileDialogs)
{
    writeMacro("abc", { { 1, 240 }, { 0, 240 } });
    editor().library().scanMacroFolder();
    editor().library().chooseByMenu(0);
    const std::string exported = (root() / "out").string();
    files.answer = QString::fromStdString(exported);
    editor().takeFileMenuChoice(0);
    EXPECT_TRUE(files.proposed.endsWith(QStringLiteral("/abc.mac")));
    ASSERT_TRUE(fs::exists(exported + ".mac"));

    files.answer = QString::fromStdString(exported + ".mac");
    editor().takeFileMenuChoice(1);
    EXPECT_TRUE(fs::exists(macroFolder() + "out.ini"));
    EXPECT_EQ(names().count(), 2);
}

// Every macro file that cannot be written is one warning in the store category, naming the file.
TEST_F(MacroEditorTest, MacroFilesThatCannotBeWrittenAreStoreWarnings)
{
    writeMacro("abc", { { 1, 240 }, { 0, 240 } });
    editor().library().scanMacroFolder();
    editor().library().chooseByMenu(0);
    // A folder now stands where the current macro's file was: the save before the add fails, and
    // the macro stays in the editor instead of a new one.
    const std::string blocked = macroFolder() + "abc.ini";
    fs::remove(blocked);
    fs::create_directory(blocked);
    testing::LogCapture log;
    nameBox().setText(QStringLiteral("new"));
    editor().addNamedMacro();
    EXPECT_FALSE(fs::exists(macroFolder() + "new.ini"));
    EXPECT_EQ(editor().library().currentMacro().name, "abc");
    EXPECT_EQ(rows(events()).size(), 2);
    std::vector<QString> warnings = log.inCategory("vexa.store");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(QString::fromStdString(blocked))) << warnings[0].toStdString();

    // An export into a folder that does not exist.
    const std::string exported = (root() / "gone" / "out.mac").string();
    files.answer = QString::fromStdString(exported);
    editor().takeFileMenuChoice(0);
    warnings = log.inCategory("vexa.store");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_TRUE(warnings[1].contains(QString::fromStdString(exported))) << warnings[1].toStdString();
}

} // namespace
} // namespace vexa
