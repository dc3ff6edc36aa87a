// SPDX-License-Identifier: GPL-3.0-or-later
// Profile export and import in the main window, through the file-dialog seam, with two data
// folders standing for two installations.
#include "core/config/config_model.h"
#include "core/config/ini_file.h"
#include "core/config/utf16_text.h"
#include "core/device/lighting_requests.h"
#include "platform/dialog_seams.h"
#include "support/answering_runner.h"
#include "support/qt_test_support.h"
#include "support/temp_dir.h"
#include "system/device_session.h"
#include "ui/lighting_page.h"
#include "ui/main_skin.h"
#include "ui/main_window.h"
#include "ui/profile_transfer.h"
#include "ui/window_driver.h"
#include "widgets/key_button.h"
#include "widgets/skinned_push_button.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace vexa {
namespace {

using testing::press;

const QString kProgramFolder = QStringLiteral(VEXA_PROGRAM_DIR);

/// Answers the file dialogs with a prepared path and remembers what they were shown.
class ScriptedDialogs : public FileDialogs {
public:
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString& filter) override
    {
        ++opened;
        shownFolder = folder;
        shownFilter = filter;
        return answer;
    }
    QString saveFileName(QWidget*, const QString&, const QString& folder, const QString& filter) override
    {
        ++saved;
        shownFolder = folder;
        shownFilter = filter;
        return answer;
    }
    QString answer;
    QString shownFolder;
    QString shownFilter;
    int opened = 0;
    int saved = 0;
};

using test::AnsweringRunner;

class ProfileTransferTest : public ::testing::Test {
protected:
    void SetUp() override { setFileDialogs(&dialogs); }
    void TearDown() override
    {
        setFileDialogs(nullptr);
        setDialogRunner(nullptr);
    }

    /// A window on its own data folder ("installation" name), without a keyboard service.
    std::unique_ptr<MainWindow> open(const std::string& installation)
    {
        const std::string dataFolder = temp.folder() + installation + "/Orvane Vexa/";
        QDir().mkpath(QString::fromStdString(dataFolder + "Macros"));
        test::writeFile(dataFolder + "Macros/alpha.ini", "[Macro]\nCount=0\n");
        MainWindow::Options options;
        options.programFolder = kProgramFolder;
        options.dataFolder = dataFolder;
        options.startService = false;
        auto window = std::make_unique<MainWindow>(std::move(options));
        window->initialize();
        return window;
    }
    static ProfileData& profile(MainWindow& window) { return currentProfile(window.session().workingConfig()); }
    static std::string fileText(MainWindow& window, const char* name)
    {
        return test::readFile(window.dataFolder() + name);
    }
    /// Paints every page; with sanitizers this is where out-of-range values would show.
    static void paintEveryPage(MainWindow& window)
    {
        const TitleBarControls& bar = window.skin().titleBar;
        for (QWidget* tab : { bar.lightingTab, bar.statisticsTab, bar.keysTab }) {
            press(window, tab);
            const QImage shot = window.grab().toImage();
            ASSERT_FALSE(shot.isNull());
        }
    }

    test::TempDir temp;
    ScriptedDialogs dialogs;
};

void fillProfile(ProfileData& p)
{
    p.WinKey = 1;
    p.LedStage = 2;
    p.LEDState = { 4, 3, 2, 1, 1 };
    p.FlashState = { 2, 2, 3, 3, 1 };
    p.LedColor = 0x336699;
    p.ColorIndex = 7;
    p.LedStyle = 9;
    p.LedDirect = 3;
    p.LedIntensity = 100;
    p.LedSpeed = 2;
    p.LedAlpha = 40;
    for (int q = 0; q < kLedCount; ++q)
        p.KeyColor[static_cast<size_t>(q)] = 0x010101 * (q + 2);
    copyToField("Game", p.App);
    KeyAssignment& key = p.keys[16];
    key.ButtonFunc = kButtonFuncMacro;
    key.KeyNumber = 2;
    key.KeyInfo[0] = { 1, 65 };
    key.KeyInfo[1] = { 2, 65 };
    copyToField("alpha", key.MacroName);
}

TEST_F(ProfileTransferTest, ExportThenImportOnAnotherInstallationReproducesEveryField)
{
    auto first = open("first");
    fillProfile(profile(*first));
    dialogs.answer = QString::fromStdString(temp.file("game")); // typed without its extension
    press(*first, first->skin().profiles.exportProfile);
    ASSERT_EQ(dialogs.saved, 1);
    EXPECT_TRUE(dialogs.shownFolder.endsWith(QStringLiteral("/*.prf")));
    EXPECT_EQ(dialogs.shownFilter, QStringLiteral("Profile File(*.prf)"));
    EXPECT_EQ(dialogs.shownFolder, ProfileTransfer::initialPath());
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(temp.file("game.prf"))));

    auto second = open("second");
    const std::string configBefore = fileText(*second, "config.ini");
    dialogs.answer = QString::fromStdString(temp.file("game.prf"));
    press(*second, second->skin().profiles.importProfile);
    ASSERT_EQ(dialogs.opened, 1);
    EXPECT_EQ(dialogs.shownFilter, QStringLiteral("Profile File(*.prf)"));

    const ProfileData& a = profile(*first);
    const ProfileData& b = profile(*second);
    EXPECT_EQ(b.WinKey, a.WinKey);
    EXPECT_EQ(b.LedStage, a.LedStage);
    EXPECT_EQ(b.LEDState, a.LEDState);
    EXPECT_EQ(b.FlashState, a.FlashState);
    EXPECT_EQ(b.LedColor, a.LedColor);
    EXPECT_EQ(b.ColorIndex, a.ColorIndex);
    EXPECT_EQ(b.LedStyle, a.LedStyle);
    EXPECT_EQ(b.LedDirect, a.LedDirect);
    EXPECT_EQ(b.LedIntensity, a.LedIntensity);
    EXPECT_EQ(b.LedSpeed, a.LedSpeed);
    EXPECT_EQ(b.LedAlpha, a.LedAlpha);
    EXPECT_EQ(b.KeyColor, a.KeyColor);
    EXPECT_EQ(b.App, a.App);
    for (int k = 0; k < kKeyCount; ++k) {
        const KeyAssignment& x = a.keys[static_cast<size_t>(k)];
        const KeyAssignment& y = b.keys[static_cast<size_t>(k)];
        EXPECT_EQ(y.ButtonFunc, x.ButtonFunc) << k;
        EXPECT_EQ(y.KeyNumber, x.KeyNumber) << k;
        EXPECT_EQ(y.MacroName, x.MacroName) << k;
        EXPECT_TRUE(y.KeyInfo == x.KeyInfo) << k;
    }
    // The window follows the imported profile: the key shows its macro, the lighting page its values.
    EXPECT_EQ(second->skin().keys.keyButtons[16]->caption(), QStringLiteral("alpha"));
    EXPECT_EQ(second->skin().lighting.colorBoxes[0]->text(), QStringLiteral("153")); // red of 0x336699

    // Nothing is pushed or saved: config.ini and AppliedConfig stay as they were.
    EXPECT_EQ(fileText(*second, "config.ini"), configBefore);
    EXPECT_NE(currentProfile(second->session().appliedConfig()).LedStyle, 9);
    paintEveryPage(*second);
}

TEST_F(ProfileTransferTest, CancelledDialogsChangeNothing)
{
    auto window = open("one");
    fillProfile(profile(*window));
    const int32_t style = profile(*window).LedStyle;
    dialogs.answer.clear();
    press(*window, window->skin().profiles.exportProfile);
    press(*window, window->skin().profiles.importProfile);
    EXPECT_EQ(dialogs.saved, 1);
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_EQ(profile(*window).LedStyle, style);
    EXPECT_TRUE(QDir(QString::fromStdString(temp.folder())).entryList({ QStringLiteral("*.prf") }).isEmpty());

    // A chosen file that is not there (typed into the dialog) imports nothing either, and says so.
    AnsweringRunner ok(QMessageBox::Ok);
    setDialogRunner(&ok);
    dialogs.answer = QString::fromStdString(temp.file("missing.prf"));
    press(*window, window->skin().profiles.importProfile);
    EXPECT_EQ(profile(*window).LedStyle, style);
    ASSERT_EQ(ok.messages.size(), 1u);
    EXPECT_TRUE(ok.messages[0].startsWith(
        QStringLiteral("Cannot open %1: %2.").arg(dialogs.answer, QString::fromLocal8Bit(std::strerror(ENOENT)))))
        << ok.messages[0].toStdString();
}

TEST_F(ProfileTransferTest, AnExportThatCannotBeWrittenIsToldAndOneStoreWarning)
{
    auto window = open("one");
    const std::string path = temp.file("gone/profile.prf"); // a folder that does not exist
    dialogs.answer = QString::fromStdString(path);
    AnsweringRunner ok(QMessageBox::Ok);
    setDialogRunner(&ok);
    testing::LogCapture log;
    press(*window, window->skin().profiles.exportProfile);
    testing::drainPosted();
    const std::vector<QString> warnings = log.inCategory("vexa.store");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(QString::fromStdString(path))) << warnings[0].toStdString();
    ASSERT_EQ(ok.messages.size(), 1u);
    EXPECT_EQ(ok.messages[0],
        QStringLiteral("Cannot save %1: %2.\nThe profile was not exported.")
            .arg(QString::fromStdString(path), QString::fromLocal8Bit(std::strerror(ENOENT))));
}

TEST_F(ProfileTransferTest, ExportOntoAnExistingFileReplacesTheProfileAndKeepsOtherSections)
{
    const std::string path = temp.file("old.prf");
    test::writeFile(path, "[Notes]\r\nOwner=me\r\n[GROUP]\r\nLedStyle=2\r\nExtra=kept\r\n");
    auto window = open("one");
    fillProfile(profile(*window));
    dialogs.answer = QString::fromStdString(path);
    press(*window, window->skin().profiles.exportProfile);

    IniFile file(path);
    EXPECT_EQ(file.readString("Notes", "Owner", ""), "me");
    EXPECT_EQ(file.readString("GROUP", "Extra", ""), "kept");
    EXPECT_EQ(file.readInt("GROUP", "LedStyle", -1), 9);
    EXPECT_EQ(file.readString("GROUP", "MacroName17", ""), "alpha");
    EXPECT_EQ(file.readInt("GROUP", "WinKey", -1), 1);
}

TEST_F(ProfileTransferTest, ANameTypedWithoutItsExtensionAsksBeforeReplacingTheFile)
{
    const std::string path = temp.file("old.prf");
    const std::string before = "[GROUP]\r\nLedStyle=2\r\n";
    test::writeFile(path, before);
    auto window = open("one");
    fillProfile(profile(*window));
    dialogs.answer = QString::fromStdString(temp.file("old")); // the dialog asked about "old", not "old.prf"

    AnsweringRunner no(QMessageBox::No);
    setDialogRunner(&no);
    press(*window, window->skin().profiles.exportProfile);
    EXPECT_EQ(no.asked, 1);
    EXPECT_EQ(test::readFile(path), before);

    AnsweringRunner yes(QMessageBox::Yes);
    setDialogRunner(&yes);
    press(*window, window->skin().profiles.exportProfile);
    setDialogRunner(nullptr);
    EXPECT_EQ(yes.asked, 1);
    EXPECT_EQ(IniFile(path).readInt("GROUP", "LedStyle", -1), 9);

    // A new file is written without a question.
    AnsweringRunner never(QMessageBox::No);
    setDialogRunner(&never);
    dialogs.answer = QString::fromStdString(temp.file("new"));
    press(*window, window->skin().profiles.exportProfile);
    setDialogRunner(nullptr);
    EXPECT_EQ(never.asked, 0);
    EXPECT_EQ(IniFile(temp.file("new.prf")).readInt("GROUP", "LedStyle", -1), 9);
}

TEST_F(ProfileTransferTest, AForeignIniFileIsRefusedAndChangesNothing)
{
    const std::string path = temp.file("other.ini");
    test::writeFile(path, "[Setting]\nLedStyle=4\nProfile=2\n[GROUP1]\nLedStyle=5\n");
    auto window = open("one");
    fillProfile(profile(*window));
    const auto before = std::make_unique<ConfigData>(window->session().workingConfig()); // large: on the heap
    AnsweringRunner ok(QMessageBox::Ok);
    setDialogRunner(&ok);
    dialogs.answer = QString::fromStdString(path);
    press(*window, window->skin().profiles.importProfile);

    ASSERT_EQ(ok.messages.size(), 1u);
    EXPECT_EQ(ok.messages[0],
        QStringLiteral("Cannot open %1: it is not a profile file.\nThe profile in the window is as it was.")
            .arg(QString::fromStdString(path)));
    const ConfigData& after = window->session().workingConfig();
    EXPECT_EQ(after.Profile, before->Profile); // a file never names a profile
    EXPECT_EQ(std::memcmp(&currentProfile(after), &currentProfile(*before), sizeof(ProfileData)), 0);
    paintEveryPage(*window);
}

TEST_F(ProfileTransferTest, OverLongTextsAndOutOfRangeValuesAreKeptAndCopedWith)
{
    const std::string path = temp.file("odd.prf");
    std::string text = "[GROUP]\n"
                       "LedStyle=12\nLedDirect=2147483647\nLedSpeed=-2147483648\nLedIntensity=-2147483648\n"
                       "LedAlpha=-7\nColorIndex=99\nLedColor=-1\nLedStage=77\nLEDState1=-3\nWinKey=9\n"
                       "KeyColor1=0x12zz\nKeyColor105=-5\nButtonFunc5=17\nMacroName5=Nowhere\n"
                       "ButtonFunc6=300\nKeyNumber6=-9\nKeyInfo6=ZZZZ\n";
    text += "App=" + std::string(200, 'x') + "\xE2\x82\xAC\n";
    text += "MacroName7=" + std::string(60, 'y') + "\n";
    text += "\x01\xFF\xFE garbage without equals\n[GROUP\n=\n";
    test::writeFile(path, text);

    auto window = open("one");
    dialogs.answer = QString::fromStdString(path);
    press(*window, window->skin().profiles.importProfile);

    const ProfileData& p = profile(*window);
    EXPECT_EQ(p.LedStyle, 12); // kept as it is: nothing is validated on import
    EXPECT_EQ(p.LedDirect, 2147483647);
    EXPECT_EQ(p.ColorIndex, 99);
    EXPECT_EQ(p.LedStage, 77);
    EXPECT_EQ(fieldText(p.App), std::string(kTextFieldUnits - 1, 'x'));
    EXPECT_EQ(fieldText(p.keys[6].MacroName), std::string(kTextFieldUnits - 1, 'y'));
    EXPECT_EQ(p.keys[4].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(window->skin().keys.keyButtons[4]->caption(), QStringLiteral("Nowhere"));

    // A LedStyle of 12 goes to the keyboard as mode 12.
    EXPECT_EQ(deviceModeOf(p.LedStyle), 12);
    paintEveryPage(*window);
    window->runCommand(window->skin().titleBar.lightingTab);
    window->lightingPage().showProfile();
    ASSERT_FALSE(window->grab().toImage().isNull());
    // The brightness and speed steps start from the stored values, whatever they are.
    const LightingControls& lighting = window->skin().lighting;
    for (QWidget* button : { lighting.brightnessUp, lighting.brightnessDown, lighting.speedUp, lighting.speedDown })
        press(*window, button);
    EXPECT_EQ(p.LedIntensity, -2147483647); // one step down from the lowest value: 255 - (position - 1)
    EXPECT_EQ(p.LedSpeed, -2147483647);
    ASSERT_FALSE(window->grab().toImage().isNull());

    // The next key upload keeps key 5 a macro key whose macro is missing: no steps.
    window->session().pushKeys();
    const KeyAssignment& applied = currentProfile(window->session().appliedConfig()).keys[4];
    EXPECT_EQ(applied.ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(applied.KeyNumber, 0);
    const std::string section = "GROUP" + std::to_string(window->session().workingConfig().Profile);
    IniFile config(window->dataFolder() + "config.ini");
    EXPECT_EQ(config.readString(section, "MacroName5", ""), "Nowhere");
    EXPECT_EQ(config.readInt(section, "ButtonFunc5", -1), kButtonFuncMacro);
}

TEST_F(ProfileTransferTest, TheDialogsStartOnTheDesktopOrInTheHomeFolderWithoutOne)
{
    // Only this test's own home: the desktop folder comes from $HOME when no user-dirs file names it.
    const QByteArray home = qgetenv("HOME");
    const QString fakeHome = QString::fromStdString(temp.folder() + "home");
    QDir().mkpath(fakeHome);
    qputenv("HOME", fakeHome.toUtf8());
    const QString withoutDesktop = ProfileTransfer::initialPath();
    QDir().mkpath(fakeHome + QStringLiteral("/Desktop"));
    const QString withDesktop = ProfileTransfer::initialPath();
    qputenv("HOME", home);

    EXPECT_EQ(withoutDesktop, fakeHome + QStringLiteral("/*.prf"));
    EXPECT_EQ(withDesktop, fakeHome + QStringLiteral("/Desktop/*.prf"));
}

} // namespace
} // namespace vexa
