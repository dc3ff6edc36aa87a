// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform, built from the default skin beside the program,
// with a data folder of its own and no keyboard service (the link stays idle).
#include "ui/main_window.h"
#include "core/config/config_model.h"
#include "core/config/ini_file.h"
#include "ui/key_assigner.h"
#include "ui/key_selection.h"
#include "ui/lighting_page.h"
#include "widgets/skinned_push_button.h"
#include "widgets/key_button.h"
#include "widgets/skinned_menu.h"
#include "widgets/warning_dialog.h"
#include "widgets/skinned_list.h"
#include "widgets/image_slider.h"
#include "platform/dialog_seams.h"
#include "platform/images.h"
#include "support/qt_test_support.h"
#include "ui/window_driver.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "ui/window_painter.h"
#include "support/answering_runner.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vexa {
namespace {

using namespace vexa::testing;

const QString kProgramFolder = QStringLiteral(VEXA_PROGRAM_DIR);

using test::AnsweringRunner;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataFolder = temp.folder() + "Orvane Vexa/";
        QDir().mkpath(QString::fromStdString(dataFolder + "Macros"));
        for (const char* name : { "alpha", "bravo", "charlie" })
            test::writeFile(dataFolder + "Macros/" + name + ".ini", "[Macro]\nCount=0\n");
    }
    void TearDown() override { setDialogRunner(nullptr); }

    MainWindow& open()
    {
        MainWindow::Options options;
        options.programFolder = kProgramFolder;
        options.dataFolder = dataFolder;
        options.startService = false;
        options.openUrl = [this](const QUrl& url) {
            openedUrls.push_back(url);
            return browserOpens;
        };
        window = std::make_unique<MainWindow>(std::move(options));
        window->initialize();
        return *window;
    }

    ProfileData& profile() { return currentProfile(window->session().workingConfig()); }
    MainSkin& skin() { return window->skin(); }
    void press(QWidget* control) { testing::press(*window, control); }
    std::string configValue(const char* section, const char* key)
    {
        return IniFile(dataFolder + "config.ini").readString(section, key, "<missing>");
    }
    void showPerKeyLighting()
    {
        press(skin().titleBar.lightingTab);
        profile().LedStyle = 9;
        window->lightingPage().showProfile();
    }
    QPoint centreOf(int position) { return window->skin().positionRect(position).center(); }

    test::TempDir temp;
    std::string dataFolder;
    std::unique_ptr<MainWindow> window;
    std::vector<QUrl> openedUrls;
    bool browserOpens = true;
};

bool sameConfiguration(const ConfigData& a, const ConfigData& b)
{
    if (a.Profile != b.Profile || a.OSDEnabled != b.OSDEnabled || a.TrayEnabled != b.TrayEnabled)
        return false;
    for (int i = 0; i < kProfileCount; ++i) {
        const ProfileData& p = a.profiles[i];
        const ProfileData& q = b.profiles[i];
        if (p.LedColor != q.LedColor || p.ColorIndex != q.ColorIndex || p.LedStyle != q.LedStyle
            || p.LedDirect != q.LedDirect || p.LedIntensity != q.LedIntensity || p.LedSpeed != q.LedSpeed
            || p.LedAlpha != q.LedAlpha || p.KeyColor != q.KeyColor || p.LEDState != q.LEDState)
            return false;
        for (int k = 0; k < kKeyCount; ++k) {
            if (p.keys[k].ButtonFunc != q.keys[k].ButtonFunc || p.keys[k].MacroName != q.keys[k].MacroName
                || p.keys[k].KeyInfo != q.keys[k].KeyInfo)
                return false;
        }
    }
    return true;
}

TEST_F(MainWindowTest, FirstStartInstallsTheDefaultsAndBothCopiesAreEqualAndValid)
{
    std::filesystem::remove_all(dataFolder);
    MainWindow& w = open();
    EXPECT_EQ(test::readFile(dataFolder + "config.ini"), test::readFile(kProgramFolder.toStdString() + "config.ini"));
    EXPECT_TRUE(std::filesystem::exists(dataFolder + "macrolist.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder + "Macros"));
    EXPECT_TRUE(sameConfiguration(w.session().workingConfig(), w.session().appliedConfig()));
    // Profiles the file does not mention are validated from "never set" to their defaults.
    for (const ProfileData& p : w.session().workingConfig().profiles) {
        EXPECT_GE(p.LedSpeed, 1);
        EXPECT_LE(p.LedSpeed, 5);
        EXPECT_GE(p.LedStyle, 0);
        EXPECT_LE(p.LedStyle, 9);
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vexa_Driver_Config"));
    EXPECT_FALSE(w.windowIcon().isNull()) << "the program's icon, from beside the program";
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.currentPage(), Page::Keys);
    EXPECT_FALSE(w.lightingPage().colorPoll().isActive());
}

TEST_F(MainWindowTest, BuildSkinMakesTheKeysTheirShapesAndHidesTheAdvancedTab)
{
    MainWindow& w = open();
    const MainSkin& s = w.skin();
    EXPECT_EQ(w.size(), s.mainScreen.size());
    EXPECT_FALSE(s.windowRegion.isEmpty());
    int keys = 0;
    for (int p = 0; p < kKeyCount; ++p) {
        if (!s.keys.keyButtons[p])
            continue;
        ++keys;
        EXPECT_FALSE(s.keys.keyRegions[p].isEmpty()) << p;
        EXPECT_TRUE(s.keys.keyButtons[p]->geometry().intersects(s.keys.keyRegions[p].boundingRect())) << p;
    }
    EXPECT_GT(keys, 100);
    // Key index 96 neither starts drags nor takes drops; its neighbours do both.
    ASSERT_NE(s.keys.keyButtons[96], nullptr);
    EXPECT_FALSE(s.keys.keyButtons[96]->isDragSource());
    EXPECT_EQ(s.keys.keyButtons[96]->dropMaximum(), 0);
    EXPECT_TRUE(s.keys.keyButtons[16]->isDragSource());
    EXPECT_EQ(s.keys.keyButtons[16]->dropValue(), 16);
    EXPECT_TRUE(w.skin().titleBar.statisticsTab->isHidden());
    EXPECT_EQ(s.lighting.effectList->count(), 8);
}

TEST_F(MainWindowTest, CloseButtonEndsWithoutSavingAndTheSystemCloseSavesFirst)
{
    open();
    const std::string before = test::readFile(dataFolder + "config.ini");
    profile().LedStyle = 5;
    press(skin().titleBar.close);
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(window->result(), MainWindow::ClosedWithoutSaving);
    EXPECT_EQ(test::readFile(dataFolder + "config.ini"), before);

    open();
    profile().LedStyle = 5;
    window->show();
    window->close(); // the window manager's close request comes from no control
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(window->result(), MainWindow::Saved);
    EXPECT_EQ(configValue("GROUP0", "LedStyle"), "5");
    EXPECT_EQ(currentProfile(window->session().appliedConfig()).LedStyle, 5);
}

TEST_F(MainWindowTest, TabsSwitchPagesAndTheColourPollRunsOnlyOnTheLightingPage)
{
    MainWindow& w = open();
    press(skin().titleBar.lightingTab);
    EXPECT_EQ(w.currentPage(), Page::Lighting);
    EXPECT_TRUE(w.lightingPage().colorPoll().isActive());
    EXPECT_TRUE(w.skin().titleBar.lightingTab->isChecked());
    EXPECT_FALSE(w.skin().titleBar.keysTab->isChecked());
    EXPECT_TRUE(w.skin().keys.keyButtons[0]->isHidden());
    EXPECT_FALSE(w.skin().lighting.applyEffect->isHidden());
    press(skin().titleBar.keysTab);
    EXPECT_EQ(w.currentPage(), Page::Keys);
    EXPECT_FALSE(w.lightingPage().colorPoll().isActive());
    EXPECT_TRUE(w.skin().lighting.applyEffect->isHidden());
    EXPECT_FALSE(w.skin().keys.keyButtons[0]->isHidden());
}

TEST_F(MainWindowTest, TheClickThatEndsADragRunsNoCommand)
{
    MainWindow& w = open();
    QWidget* lightingTab = w.skin().titleBar.lightingTab;
    endDrag(w.skin().titleBar.lightingTab, true);
    w.runCommand(lightingTab);
    EXPECT_EQ(w.currentPage(), Page::Keys);
    EXPECT_EQ(w.suppressedControl(), nullptr);
    w.runCommand(lightingTab);
    EXPECT_EQ(w.currentPage(), Page::Lighting);
}

TEST_F(MainWindowTest, BrightnessAndSpeedButtonsStopAtTheirLimitsAndClearTheSelection)
{
    struct Case {
        SkinnedPushButton* LightingControls::*button;
        int intensity;
        int speed;
        int expectedIntensity;
        int expectedSpeed;
    };
    const Case cases[] = {
        { &LightingControls::brightnessUp, 0, 3, 0, 3 }, // brightness + at position 255
        { &LightingControls::brightnessUp, 100, 3, 99, 3 },
        { &LightingControls::brightnessDown, 255, 3, 255, 3 }, // brightness - at position 0
        { &LightingControls::brightnessDown, 100, 3, 101, 3 },
        { &LightingControls::speedUp, 255, 1, 255, 1 }, // speed + at position 5
        { &LightingControls::speedUp, 255, 3, 255, 2 },
        { &LightingControls::speedDown, 255, 5, 255, 5 }, // speed - at position 1
        { &LightingControls::speedDown, 255, 3, 255, 4 },
    };
    open();
    for (const Case& c : cases) {
        profile().LedIntensity = c.intensity;
        profile().LedSpeed = c.speed;
        window->selection().select(3);
        press(skin().lighting.*c.button);
        const auto row = &c - cases;
        EXPECT_EQ(profile().LedIntensity, c.expectedIntensity) << "row " << row << ", " << c.intensity;
        EXPECT_EQ(profile().LedSpeed, c.expectedSpeed) << "row " << row << ", " << c.speed;
        EXPECT_FALSE(window->selection().anySelected()) << "row " << row;
    }
}

TEST_F(MainWindowTest, NumberButtonsStepTheColourBoxesWithinZeroTo255)
{
    enum Step { Up, Down };
    struct Case {
        size_t part; // red, green, blue
        Step step;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        { 0, Up, "255", "255" },
        { 0, Up, "5", "6" },
        { 0, Down, "0", "0" },
        { 0, Down, "7", "6" },
        { 1, Up, "254", "255" },
        { 1, Down, "1", "0" },
        { 2, Up, "9", "10" },
        { 2, Down, "10", "9" },
    };
    open();
    const LightingControls& lighting = skin().lighting;
    for (const Case& c : cases) {
        QLineEdit* box = lighting.colorBoxes[c.part];
        box->setText(QString::fromLatin1(c.before));
        press(c.step == Up ? lighting.colorUp[c.part] : lighting.colorDown[c.part]);
        EXPECT_EQ(box->text().toStdString(), c.after) << c.part << (c.step == Up ? " up " : " down ") << c.before;
    }
}

TEST_F(MainWindowTest, EffectFromTheListAndFromTheMenuSetColourIndexAndAlphaDifferently)
{
    MainWindow& w = open();
    w.skin().lighting.effectList->setCurrentRow(3);
    press(skin().lighting.applyEffect);
    EXPECT_EQ(profile().LedStyle, 3);
    EXPECT_EQ(profile().ColorIndex, 7);
    EXPECT_EQ(profile().LedAlpha, 7);

    profile().LedStyle = 0;
    press(skin().lighting.effect);
    ASSERT_NE(w.menu(), nullptr);
    EXPECT_EQ(w.menuKind(), MenuKind::Effect);
    EXPECT_EQ(w.menu()->items().size(), 10u);
    chooseMenuItem(w, 3);
    EXPECT_EQ(profile().LedStyle, 3);
    EXPECT_EQ(profile().ColorIndex, 0);
    EXPECT_EQ(profile().LedAlpha, 0);
    EXPECT_EQ(w.menu(), nullptr);
    EXPECT_EQ(w.menuKind(), std::nullopt);

    // No selection: choosing does nothing.
    w.skin().lighting.effectList->setCurrentRow(-1);
    press(skin().lighting.applyEffect);
    EXPECT_EQ(profile().LedStyle, 3);
}

TEST_F(MainWindowTest, OpeningABitmapMenuReplacesTheOpenOneAndTheDirectionMenuNeedsEffect2)
{
    MainWindow& w = open();
    profile().LedStyle = 1;
    press(skin().lighting.direction);
    EXPECT_EQ(w.menu(), nullptr);
    profile().LedStyle = 2;
    press(skin().lighting.direction);
    ASSERT_NE(w.menu(), nullptr);
    EXPECT_EQ(w.menuKind(), MenuKind::Direction);
    QPointer<SkinnedMenu> first = w.menu();
    w.showMenu(w.skin().macro.fileMenu, MenuKind::MacroFile);
    ASSERT_FALSE(first.isNull()); // closed at once, deleted once the event loop runs again
    EXPECT_TRUE(first->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(w.menuKind(), MenuKind::MacroFile);
    EXPECT_EQ(w.menu()->items().size(), 2u);
}

TEST_F(MainWindowTest, TheSpeedAndBrightnessSlidersStoreTheirInverseAndClearTheSelection)
{
    MainWindow& w = open();
    press(skin().titleBar.lightingTab);
    ImageSlider* speed = w.skin().lighting.speed;
    ImageSlider* brightness = w.skin().lighting.brightness;
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(brightness, nullptr);
    // The slider shows 6 - LedSpeed (1..5) and 255 - LedIntensity (0..255); its ends store the
    // other ends of the settings.
    struct Step {
        ImageSlider* slider;
        Qt::Key key;
        int32_t ProfileData::*setting;
        int32_t stored;
    };
    const Step steps[] = {
        { speed, Qt::Key_Home, &ProfileData::LedSpeed, 5 },
        { speed, Qt::Key_End, &ProfileData::LedSpeed, 1 },
        { brightness, Qt::Key_End, &ProfileData::LedIntensity, 0 },
        { brightness, Qt::Key_Home, &ProfileData::LedIntensity, 255 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.stored);
        step.slider->setValueOrMinimum(step.key == Qt::Key_Home ? step.slider->maximum() : step.slider->minimum());
        w.selection().select(3);
        QTest::keyClick(step.slider, step.key);
        EXPECT_TRUE(vexa::testing::waitFor([&] { return profile().*step.setting == step.stored; }));
        EXPECT_FALSE(w.selection().anySelected());
    }
}

TEST_F(MainWindowTest, PresetsSwitchesDefaultsAndWebSite)
{
    MainWindow& w = open();
    press(skin().lighting.presets[4]);
    EXPECT_EQ(profile().LedColor, 0xFF0000u);
    EXPECT_EQ(profile().ColorIndex, 4);
    EXPECT_TRUE(w.skin().lighting.presets[4]->isChecked());
    EXPECT_FALSE(w.skin().lighting.presets[0]->isChecked());
    EXPECT_EQ(w.lightingPage().markerX(), 510);

    SkinnedPushButton* logo = w.skin().lighting.positionSwitches[0];
    logo->setChecked(true); // pressed in
    press(skin().lighting.positionSwitches[0]);
    EXPECT_EQ(profile().KeyColor[104], 0);
    logo->setChecked(false);
    press(skin().lighting.positionSwitches[0]);
    EXPECT_EQ(profile().KeyColor[104], 1);

    profile().LedStyle = 7;
    profile().KeyColor[3] = 0x123456;
    press(skin().lighting.defaults);
    EXPECT_EQ(profile().LedStyle, 0);
    EXPECT_EQ(profile().KeyColor[3], 0);

    AnsweringRunner ok(QMessageBox::Ok);
    setDialogRunner(&ok);
    press(skin().titleBar.website);
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(ok.asked, 0);
    // Without a browser, the address is shown for the user to copy.
    browserOpens = false;
    press(skin().titleBar.website);
    ASSERT_EQ(ok.messages.size(), 1u);
    EXPECT_TRUE(ok.messages[0].contains(openedUrls[0].toString())) << ok.messages[0].toStdString();
    setDialogRunner(nullptr);
}

TEST_F(MainWindowTest, ResetAndRevertAskFirst)
{
    open();
    AnsweringRunner cancel(WarningDialog::Cancel);
    setDialogRunner(&cancel);
    profile().LedStyle = 4;
    press(skin().profiles.reset);
    press(skin().lighting.revert);
    EXPECT_EQ(cancel.asked, 2);
    EXPECT_EQ(profile().LedStyle, 4);

    AnsweringRunner ok(WarningDialog::Ok);
    setDialogRunner(&ok);
    press(skin().lighting.revert); // revert to what was applied
    EXPECT_EQ(profile().LedStyle, 0);
    profile().LedStyle = 4;
    profile().keys[5].ButtonFunc = kButtonFuncMacro;
    press(skin().profiles.reset);
    EXPECT_EQ(ok.asked, 2);
    EXPECT_EQ(profile().LedStyle, 0);
    EXPECT_EQ(profile().keys[5].ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc6"), "0");
}

TEST_F(MainWindowTest, DroppingRow2OnKey17AssignsPushesAndSaves)
{
    MainWindow& w = open();
    ASSERT_EQ(w.macroNames().size(), 3u);
    dropOn(w.skin().keys.keyButtons[16], 202);
    EXPECT_EQ(profile().keys[16].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc17"), "17");
    EXPECT_EQ(configValue("GROUP0", "MacroName17"), "charlie");
    EXPECT_EQ(w.skin().keys.keyButtons[16]->caption(), QStringLiteral("charlie"));
    EXPECT_TRUE(w.skin().keys.keyButtons[16]->isMarked());
    EXPECT_EQ(currentProfile(w.session().appliedConfig()).keys[16].ButtonFunc, kButtonFuncMacro);

    // Values below 200, rows that do not exist and keys outside 0..103 change nothing.
    for (int number : { 16, 203 })
        dropOn(w.skin().keys.keyButtons[20], number);
    Q_EMIT w.skin().keys.keyButtons[0]->numberDropped(200, kKeyCount); // no key of the skin reports this
    drainPosted();
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc21"), "0");
}

TEST_F(MainWindowTest, AFilteredListDragsTheLibraryPositionOfItsMacro)
{
    MainWindow& w = open();
    w.skin().macro.filterBox->setText(QStringLiteral("char"));
    press(skin().macro.filter);
    ASSERT_EQ(w.skin().macro.nameList->count(), 1);
    EXPECT_EQ(w.skin().macro.nameList->dragNumberOf(0), 202);
}

TEST_F(MainWindowTest, DraggingAMacroOffItsKeyRemovesItWhenThePointerLeaves)
{
    MainWindow& w = open();
    dropOn(w.skin().keys.keyButtons[16], 200);
    ASSERT_EQ(configValue("GROUP0", "ButtonFunc17"), "17");
    beginDrag(w.skin().keys.keyButtons[16]);
    hoverDrag(w.skin().keys.keyButtons[16], 16); // over its own key
    EXPECT_EQ(profile().keys[16].ButtonFunc, kButtonFuncMacro);
    leaveDrag(w.skin().keys.keyButtons[16]); // leaves it
    EXPECT_EQ(profile().keys[16].ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(profile().keys[16].MacroName[0], u'\0');
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc17"), "0");
    EXPECT_TRUE(w.skin().keys.keyButtons[16]->caption().isEmpty());
    EXPECT_EQ(w.keyAssigner().dragSourceKey(), -1);

    // A leave of a key the drag did not start from removes nothing.
    dropOn(w.skin().keys.keyButtons[20], 201);
    beginDrag(w.skin().keys.keyButtons[16]);
    hoverDrag(w.skin().keys.keyButtons[20], 16);
    leaveDrag(w.skin().keys.keyButtons[20]);
    EXPECT_EQ(profile().keys[20].ButtonFunc, kButtonFuncMacro);

    // A press on the key that ends without a drag leaves no drag source behind: a later drag of
    // a macro name that passes over the key leaves it bound.
    beginDrag(w.skin().keys.keyButtons[20]);
    endDrag(w.skin().keys.keyButtons[20], false);
    hoverDrag(w.skin().keys.keyButtons[20], 200);
    leaveDrag(w.skin().keys.keyButtons[20]);
    EXPECT_EQ(profile().keys[20].ButtonFunc, kButtonFuncMacro);
}

TEST_F(MainWindowTest, ClearKeysRemovesEveryAssignmentAndSaves)
{
    MainWindow& w = open();
    dropOn(w.skin().keys.keyButtons[3], 201);
    press(skin().macro.clearAllKeys);
    EXPECT_EQ(profile().keys[3].ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc4"), "0");
    EXPECT_TRUE(w.skin().keys.keyButtons[3]->caption().isEmpty());
}

TEST_F(MainWindowTest, ClickCtrlClickAndClickOutsideSelectPositions)
{
    MainWindow& w = open();
    showPerKeyLighting();
    w.leftPressAt(centreOf(5), false);
    w.leftReleaseAt(centreOf(5));
    EXPECT_TRUE(w.selection().isSelected(5));
    w.leftPressAt(centreOf(40), true);
    w.leftReleaseAt(centreOf(40));
    EXPECT_TRUE(w.selection().isSelected(5));
    EXPECT_TRUE(w.selection().isSelected(40));
    w.leftPressAt(centreOf(41), false);
    w.leftReleaseAt(centreOf(41));
    EXPECT_FALSE(w.selection().isSelected(5));
    EXPECT_TRUE(w.selection().isSelected(41));
    const QPoint outside(w.width() - 3, w.height() - 3);
    ASSERT_EQ(KeySelection::positionAt(w.skin(), outside), -1);
    w.leftPressAt(outside, false);
    EXPECT_FALSE(w.selection().anySelected());
}

TEST_F(MainWindowTest, ARubberBandDraggedOutOfTheKeyboardAreaEndsAndSelectsWhatItTouches)
{
    MainWindow& w = open();
    showPerKeyLighting();
    const QRect area = w.skin().lighting.keyboardArea;
    const QRect first = w.skin().positionRect(0);
    const QPoint start(first.left() + 1, first.top() + 1);
    ASSERT_TRUE(area.contains(start));
    w.leftPressAt(start, false);
    EXPECT_TRUE(w.selection().bandActive);
    const QPoint inside(w.skin().positionRect(2).center());
    w.pointerMovedTo(inside);
    EXPECT_TRUE(w.selection().bandActive);
    const QPoint out(inside.x(), area.top() - 5);
    w.pointerMovedTo(out);
    EXPECT_FALSE(w.selection().bandActive);
    EXPECT_TRUE(w.selection().isSelected(0));
    EXPECT_TRUE(w.selection().isSelected(2));
    EXPECT_FALSE(w.selection().isSelected(60));

    // A preset colour goes to the selected positions.
    press(skin().lighting.presets[2]);
    EXPECT_EQ(profile().KeyColor[2], static_cast<int32_t>(PresetColors[2]));
    EXPECT_EQ(profile().KeyColor[60], 0);
    press(skin().lighting.clearColors);
    EXPECT_EQ(profile().KeyColor[2], 0);
    EXPECT_TRUE(w.selection().isSelected(2));
}

TEST_F(MainWindowTest, EffectGroupsShowTheControlsOfTheEffect)
{
    MainWindow& w = open();
    press(skin().titleBar.lightingTab);
    struct Case {
        int style;
        bool a, b, c, d, e, f;
    };
    const Case cases[] = {
        { 0, false, true, false, false, true, true },
        { 1, false, false, true, false, true, true },
        { 2, true, true, true, false, true, true },
        { 8, false, false, false, false, true, false },
        { 9, false, false, false, true, false, true },
    };
    for (const Case& c : cases) {
        profile().LedStyle = c.style;
        w.lightingPage().showProfile();
        const LightingControls& lighting = skin().lighting;
        EXPECT_EQ(!lighting.direction->isHidden(), c.a) << c.style;
        EXPECT_EQ(!lighting.brightness->isHidden(), c.b) << c.style;
        EXPECT_EQ(!lighting.speed->isHidden(), c.c) << c.style;
        EXPECT_EQ(!lighting.colorBoxes[0]->isHidden(), c.d) << c.style;
        EXPECT_EQ(!lighting.positionSwitches[0]->isHidden(), c.e) << c.style;
        EXPECT_EQ(!lighting.presets[0]->isHidden(), c.f) << c.style;
    }
    // Group E hidden on the lighting page stays hidden on the keys page.
    press(skin().titleBar.keysTab);
    EXPECT_TRUE(skin().lighting.positionSwitches[0]->isHidden());
}

TEST(PositionPaintColorTest, DimsUnselectedColoursAndGreysSelectedEmptyOnes)
{
    EXPECT_EQ(positionPaintColor(0x336699, false), 0x1E3D5Bu);
    EXPECT_EQ(positionPaintColor(0x336699, true), 0x336699u);
    EXPECT_EQ(positionPaintColor(1, true), 0x808080u);
    EXPECT_EQ(positionPaintColor(0, true), 0x808080u);
    EXPECT_EQ(positionPaintColor(1, false), 1u);
}

TEST_F(MainWindowTest, ThePerKeyPagePaintsKeyShapesInTheirColours)
{
    MainWindow& w = open();
    showPerKeyLighting();
    profile().KeyColor[30] = 0x336699;
    profile().KeyColor[31] = 0x336699;
    w.selection().select(31);
    const QImage shot = w.grab().toImage();
    // A point well inside each key shape: the middle of its widest run.
    auto pointIn = [](const QRegion& region) {
        QRect widest;
        for (const QRect& r : region) {
            if (r.width() > widest.width())
                widest = r;
        }
        return widest.center();
    };
    const QPoint unselected = pointIn(w.skin().keys.keyRegions[30]);
    const QPoint selected = pointIn(w.skin().keys.keyRegions[31]);
    ASSERT_TRUE(w.skin().keys.keyRegions[30].contains(unselected));
    EXPECT_EQ(QColor(shot.pixel(unselected)), QColor(0x5B, 0x3D, 0x1E));
    EXPECT_EQ(QColor(shot.pixel(selected)), QColor(0x99, 0x66, 0x33));
}

TEST_F(MainWindowTest, TheColourPollTakesATypedColourOnceAndLimitsEachPartTo255)
{
    MainWindow& w = open();
    press(skin().titleBar.lightingTab);
    w.skin().lighting.colorBoxes[0]->setText(QStringLiteral("300"));
    w.skin().lighting.colorBoxes[1]->setText(QStringLiteral("0"));
    w.skin().lighting.colorBoxes[2]->setText(QStringLiteral("16"));
    w.lightingPage().pollColorBoxes();
    EXPECT_EQ(profile().LedColor, 0x1000FFu);
    EXPECT_EQ(w.skin().lighting.hexColor->caption(), QStringLiteral("00FF0010"));
    EXPECT_EQ(w.skin().lighting.colorBoxes[0]->text(), QStringLiteral("255"));
    // The same colour again changes nothing; a preset colour typed in marks its button.
    w.lightingPage().pollColorBoxes();
    EXPECT_EQ(profile().LedColor, 0x1000FFu);
    w.skin().lighting.colorBoxes[2]->setText(QStringLiteral("0"));
    w.lightingPage().pollColorBoxes();
    EXPECT_EQ(profile().LedColor, 0x0000FFu);
    EXPECT_TRUE(w.skin().lighting.presets[0]->isChecked());
    EXPECT_EQ(w.lightingPage().markerX(), 389);
}

TEST_F(MainWindowTest, EnterAndEscapeDoNothing)
{
    MainWindow& w = open();
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_FALSE(w.isEnded());
    EXPECT_TRUE(w.isVisible());
}

// A skin with a file missing still builds; each missing file is one warning in the skin category
// that names it.
TEST(SkinWarningsTest, EachMissingSkinFileIsOneSkinWarning)
{
    test::TempDir program;
    const std::string skins = program.folder() + "skins/";
    std::filesystem::copy(kProgramFolder.toStdString() + "skins", skins, std::filesystem::copy_options::recursive);
    {
        testing::LogCapture log;
        QWidget window;
        MainSkin::buildSkin(&window, QString::fromStdString(program.folder()))->finishPagePictures();
        ASSERT_TRUE(log.inCategory("vexa.skin").empty()) << "the complete skin warns";
    }
    const std::string mainScreen = IniFile(skins + "skin_main.ini").readString("Screen", "Main", "");
    ASSERT_FALSE(mainScreen.empty());
    for (const std::string& name : { std::string("Key.png"), mainScreen, std::string("skin_color.ini") }) {
        SCOPED_TRACE(name);
        std::filesystem::rename(skins + name, skins + name + ".away");
        testing::LogCapture log;
        QWidget window;
        const std::unique_ptr<MainSkin> skin = MainSkin::buildSkin(&window, QString::fromStdString(program.folder()));
        ASSERT_NE(skin, nullptr);
        skin->finishPagePictures(); // the lighting page's pictures come after the keys page's
        const std::vector<QString> warnings = log.inCategory("vexa.skin");
        std::filesystem::rename(skins + name + ".away", skins + name);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].contains(QString::fromStdString(skins + name))) << warnings[0].toStdString();
    }
}

// Skins written for another system name their pictures with "\\" between folders; every picture
// name of a skin file takes either separator.
TEST(SkinPictureNamesTest, PicturesInSubfoldersLoadWithEitherSeparator)
{
    test::TempDir program;
    const std::string skins = program.folder() + "skins/";
    std::filesystem::copy(kProgramFolder.toStdString() + "skins", skins, std::filesystem::copy_options::recursive);
    std::filesystem::create_directory(skins + "pics");

    struct Case {
        const char* file;
        const char* key;
        const char* separator;
    };
    const Case cases[] = {
        { "skin_main.ini", "Main", "\\" },
        { "skin_main.ini", "Mask", "\\" },
        { "skin_advance.ini", "Main", "\\" },
        { "skin_color.ini", "Main", "/" },
        { "skin_color.ini", "Disabled", "\\" },
        { "skin_warn.ini", "Main", "\\" },
    };
    std::vector<QImage> expected;
    for (const Case& c : cases) {
        IniFile ini(skins + c.file);
        const std::string name = ini.readString("Screen", c.key, "");
        ASSERT_FALSE(name.empty()) << c.file << " " << c.key;
        expected.push_back(loadPicture(QString::fromStdString(skins + name)));
        std::filesystem::rename(skins + name, skins + "pics/" + name);
        ASSERT_TRUE(ini.writeString("Screen", c.key, std::string("pics") + c.separator + name));
    }

    const QString folder = QString::fromStdString(program.folder());
    QWidget window;
    const std::unique_ptr<MainSkin> skin = MainSkin::buildSkin(&window, folder);
    skin->finishPagePictures();
    const QImage loaded[] = { skin->mainScreen, skin->mask, skin->advanceScreen, skin->lightingScreen,
        skin->lightingBackground, WarningDialog::loadSkin(folder, 1).main };
    static_assert(std::size(loaded) == std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].file) + " " + cases[i].key + " with " + cases[i].separator);
        EXPECT_FALSE(loaded[i].isNull());
        EXPECT_EQ(loaded[i], expected[i]);
    }
}

// The window shows with the keys page's pictures only; the other pages' pictures are decoded
// once it shows, without a page switch, and cut into their controls on the window's thread.
TEST(PagePicturesTest, OtherPagesGetTheirPicturesAfterTheWindowShows)
{
    QWidget window;
    const std::unique_ptr<MainSkin> skin = MainSkin::buildSkin(&window, kProgramFolder);
    SkinnedPushButton* save = skin->lighting.save;
    SkinnedPushButton* osd = skin->statistics.osdSwitch;
    ASSERT_TRUE(save && osd);
    EXPECT_FALSE(skin->mainScreen.isNull());
    EXPECT_FALSE(skin->pagePicturesFinished());
    EXPECT_TRUE(skin->lightingScreen.isNull()) << "decoded before the window shows";
    EXPECT_TRUE(save->stateImage(SkinnedButton::Normal).isNull());

    window.show();
    ASSERT_TRUE(testing::waitFor([&] { return skin->pagePicturesFinished(); }));
    ASSERT_FALSE(skin->lightingScreen.isNull());
    EXPECT_FALSE(skin->advanceScreen.isNull());
    EXPECT_FALSE(skin->keyboardOverlay.isNull());
    EXPECT_FALSE(skin->perKeyBackground.isNull());
    EXPECT_FALSE(skin->effectBackground.isNull());
    const QRect r = save->geometry();
    EXPECT_EQ(save->stateImage(SkinnedButton::Normal), skin->lightingScreen.copy(r));
    EXPECT_EQ(osd->stateImage(SkinnedButton::Normal), skin->advanceScreen.copy(osd->geometry()));
}

// A page shown before the worker is done (or before the window shows) has its pictures at once.
TEST(PagePicturesTest, APageShownFirstTakesThePicturesAtOnce)
{
    QWidget window;
    const std::unique_ptr<MainSkin> skin = MainSkin::buildSkin(&window, kProgramFolder);
    skin->showPageGroups(Page::Lighting);
    EXPECT_TRUE(skin->pagePicturesFinished());
    EXPECT_FALSE(skin->lightingBackground.isNull());
    EXPECT_FALSE(skin->lighting.applyEffect->stateImage(SkinnedButton::Over).isNull());
    window.show(); // nothing left to decode
    QCoreApplication::processEvents();
    EXPECT_TRUE(skin->pagePicturesFinished());
}

// A skin of BMP and JPEG pictures without @2x variants, as other skins bring, builds whole.
TEST(PagePicturesTest, ASkinOfBmpAndJpegPicturesLoads)
{
    test::TempDir program;
    const std::string skins = program.folder() + "skins/";
    std::filesystem::copy(kProgramFolder.toStdString() + "skins", skins, std::filesystem::copy_options::recursive);
    const struct {
        const char* file;
        const char* format;
    } pages[] = { { "skin_main.ini", "BMP" }, { "skin_advance.ini", "JPEG" }, { "skin_color.ini", "BMP" } };
    for (const auto& page : pages) {
        IniFile ini(skins + page.file);
        for (const char* key : { "Mask", "Main", "Down", "Over", "Disabled" }) {
            const std::string name = ini.readString("Screen", key, "");
            const std::string other = name.substr(0, name.rfind('.')) + "-other." + QByteArray(page.format).toLower().toStdString();
            ASSERT_TRUE(QImage(QString::fromStdString(skins + name)).save(QString::fromStdString(skins + other), page.format));
            ASSERT_TRUE(ini.writeString("Screen", key, other));
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(skins)) {
        if (entry.path().filename().string().find("@2x") != std::string::npos)
            std::filesystem::remove(entry.path());
    }
    testing::LogCapture log;
    QWidget window;
    const std::unique_ptr<MainSkin> skin = MainSkin::buildSkin(&window, QString::fromStdString(program.folder()));
    skin->finishPagePictures();
    EXPECT_TRUE(log.inCategory("vexa.skin").empty());
    EXPECT_EQ(window.size(), skin->mainScreen.size());
    EXPECT_FALSE(skin->windowRegion.isEmpty());
    EXPECT_EQ(skin->advanceScreen.size(), skin->mainScreen.size());
    EXPECT_EQ(skin->lightingBackground.size(), skin->mainScreen.size());
    EXPECT_FALSE(skin->statistics.osdSwitch->stateImage(SkinnedButton::Normal).isNull());
}

} // namespace
} // namespace vexa
