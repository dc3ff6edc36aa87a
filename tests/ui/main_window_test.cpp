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
    QWidget* control(SkinFile file, int key) { return window->skin().control(file, key); }
    void command(SkinFile file, int key)
    {
        QWidget* c = control(file, key);
        ASSERT_NE(c, nullptr);
        window->runCommand(c);
    }
    std::string configValue(const char* section, const char* key)
    {
        return IniFile(dataFolder + "config.ini").ReadString(section, key, "<missing>");
    }
    void showPerKeyLighting()
    {
        command(SkinFile::Main, 12);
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
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        const ProfileData& p = a.profiles[i];
        const ProfileData& q = b.profiles[i];
        if (p.LedColor != q.LedColor || p.ColorIndex != q.ColorIndex || p.LedStyle != q.LedStyle
            || p.LedDirect != q.LedDirect || p.LedIntensity != q.LedIntensity || p.LedSpeed != q.LedSpeed
            || p.LedAlpha != q.LedAlpha || p.KeyColor != q.KeyColor || p.LEDState != q.LEDState)
            return false;
        for (int k = 0; k < KEY_COUNT; ++k) {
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
    EXPECT_EQ(w.size(), s.MainScreen.size());
    EXPECT_FALSE(s.windowRegion.isEmpty());
    int keys = 0;
    for (int p = 0; p < KEY_COUNT; ++p) {
        if (!s.KeyButtons[p])
            continue;
        ++keys;
        EXPECT_FALSE(s.KeyRegions[p].isEmpty()) << p;
        EXPECT_TRUE(s.KeyButtons[p]->geometry().intersects(s.KeyRegions[p].boundingRect())) << p;
    }
    EXPECT_GT(keys, 100);
    // Key index 96 neither starts drags nor takes drops; its neighbours do both.
    ASSERT_NE(s.KeyButtons[96], nullptr);
    EXPECT_FALSE(s.KeyButtons[96]->isDragSource());
    EXPECT_EQ(s.KeyButtons[96]->dropMaximum(), 0);
    EXPECT_TRUE(s.KeyButtons[16]->isDragSource());
    EXPECT_EQ(s.KeyButtons[16]->dropValue(), 16);
    EXPECT_TRUE(w.skin().control(SkinFile::Main, 11)->isHidden());
    EXPECT_EQ(s.lighting.effectList->count(), 8);
}

TEST_F(MainWindowTest, CloseButtonEndsWithoutSavingAndTheSystemCloseSavesFirst)
{
    open();
    const std::string before = test::readFile(dataFolder + "config.ini");
    profile().LedStyle = 5;
    command(SkinFile::Main, 19);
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
    command(SkinFile::Main, 12);
    EXPECT_EQ(w.currentPage(), Page::Lighting);
    EXPECT_TRUE(w.lightingPage().colorPoll().isActive());
    EXPECT_TRUE(w.skin().button(SkinFile::Main, 12)->isChecked());
    EXPECT_FALSE(w.skin().button(SkinFile::Main, 10)->isChecked());
    EXPECT_TRUE(w.skin().KeyButtons[0]->isHidden());
    EXPECT_FALSE(w.skin().control(SkinFile::Color, 27)->isHidden());
    command(SkinFile::Main, 10);
    EXPECT_EQ(w.currentPage(), Page::Keys);
    EXPECT_FALSE(w.lightingPage().colorPoll().isActive());
    EXPECT_TRUE(w.skin().control(SkinFile::Color, 27)->isHidden());
    EXPECT_FALSE(w.skin().KeyButtons[0]->isHidden());
}

TEST_F(MainWindowTest, TheClickThatEndsADragRunsNoCommand)
{
    MainWindow& w = open();
    QWidget* lightingTab = control(SkinFile::Main, 12);
    endDrag(w.skin().button(SkinFile::Main, 12), true);
    w.runCommand(lightingTab);
    EXPECT_EQ(w.currentPage(), Page::Keys);
    EXPECT_EQ(w.suppressedControl(), nullptr);
    w.runCommand(lightingTab);
    EXPECT_EQ(w.currentPage(), Page::Lighting);
}

TEST_F(MainWindowTest, BrightnessAndSpeedButtonsStopAtTheirLimitsAndClearTheSelection)
{
    struct Case {
        int key;
        int intensity;
        int speed;
        int expectedIntensity;
        int expectedSpeed;
    };
    const Case cases[] = {
        { 32, 0, 3, 0, 3 }, // brightness + at position 255
        { 32, 100, 3, 99, 3 },
        { 31, 255, 3, 255, 3 }, // brightness - at position 0
        { 31, 100, 3, 101, 3 },
        { 42, 255, 1, 255, 1 }, // speed + at position 5
        { 42, 255, 3, 255, 2 },
        { 41, 255, 5, 255, 5 }, // speed - at position 1
        { 41, 255, 3, 255, 4 },
    };
    open();
    for (const Case& c : cases) {
        profile().LedIntensity = c.intensity;
        profile().LedSpeed = c.speed;
        window->selection().select(3);
        command(SkinFile::Color, c.key);
        EXPECT_EQ(profile().LedIntensity, c.expectedIntensity) << c.key << " " << c.intensity;
        EXPECT_EQ(profile().LedSpeed, c.expectedSpeed) << c.key << " " << c.speed;
        EXPECT_FALSE(window->selection().anySelected()) << c.key;
    }
}

TEST_F(MainWindowTest, NumberButtonsStepTheColourBoxesWithinZeroTo255)
{
    struct Case {
        int button;
        int box;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        { 14, 13, "255", "255" },
        { 14, 13, "5", "6" },
        { 15, 13, "0", "0" },
        { 15, 13, "7", "6" },
        { 17, 16, "254", "255" },
        { 18, 16, "1", "0" },
        { 20, 19, "9", "10" },
        { 21, 19, "10", "9" },
    };
    open();
    for (const Case& c : cases) {
        QLineEdit* box = window->skin().edit(SkinFile::Color, c.box);
        ASSERT_NE(box, nullptr);
        box->setText(QString::fromLatin1(c.before));
        command(SkinFile::Color, c.button);
        EXPECT_EQ(box->text().toStdString(), c.after) << c.button << " " << c.before;
    }
}

TEST_F(MainWindowTest, EffectFromTheListAndFromTheMenuSetColourIndexAndAlphaDifferently)
{
    MainWindow& w = open();
    w.skin().lighting.effectList->setCurrentRow(3);
    command(SkinFile::Color, 27);
    EXPECT_EQ(profile().LedStyle, 3);
    EXPECT_EQ(profile().ColorIndex, 7);
    EXPECT_EQ(profile().LedAlpha, 7);

    profile().LedStyle = 0;
    command(SkinFile::Color, 1);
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
    command(SkinFile::Color, 27);
    EXPECT_EQ(profile().LedStyle, 3);
}

TEST_F(MainWindowTest, OpeningABitmapMenuReplacesTheOpenOneAndTheDirectionMenuNeedsEffect2)
{
    MainWindow& w = open();
    profile().LedStyle = 1;
    command(SkinFile::Color, 2);
    EXPECT_EQ(w.menu(), nullptr);
    profile().LedStyle = 2;
    command(SkinFile::Color, 2);
    ASSERT_NE(w.menu(), nullptr);
    EXPECT_EQ(w.menuKind(), MenuKind::Direction);
    QPointer<SkinnedMenu> first = w.menu();
    w.showMenu(control(SkinFile::Macro, 8), MenuKind::MacroFile);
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
    command(SkinFile::Main, 12);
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
    command(SkinFile::Color, 5 + 4);
    EXPECT_EQ(profile().LedColor, 0xFF0000u);
    EXPECT_EQ(profile().ColorIndex, 4);
    EXPECT_TRUE(w.skin().button(SkinFile::Color, 9)->isChecked());
    EXPECT_FALSE(w.skin().button(SkinFile::Color, 5)->isChecked());
    EXPECT_EQ(w.lightingPage().markerX(), 510);

    SkinnedPushButton* logo = w.skin().button(SkinFile::Main, 4);
    logo->setChecked(true); // pressed in
    command(SkinFile::Main, 4);
    EXPECT_EQ(profile().KeyColor[104], 0);
    logo->setChecked(false);
    command(SkinFile::Main, 4);
    EXPECT_EQ(profile().KeyColor[104], 1);

    profile().LedStyle = 7;
    profile().KeyColor[3] = 0x123456;
    command(SkinFile::Color, 30);
    EXPECT_EQ(profile().LedStyle, 0);
    EXPECT_EQ(profile().KeyColor[3], 0);

    AnsweringRunner ok(QMessageBox::Ok);
    setDialogRunner(&ok);
    command(SkinFile::Main, 17);
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(ok.asked, 0);
    // Without a browser, the address is shown for the user to copy.
    browserOpens = false;
    command(SkinFile::Main, 17);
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
    command(SkinFile::Main, 16);
    command(SkinFile::Color, 29);
    EXPECT_EQ(cancel.asked, 2);
    EXPECT_EQ(profile().LedStyle, 4);

    AnsweringRunner ok(WarningDialog::Ok);
    setDialogRunner(&ok);
    command(SkinFile::Color, 29); // revert to what was applied
    EXPECT_EQ(profile().LedStyle, 0);
    profile().LedStyle = 4;
    profile().keys[5].ButtonFunc = BUTTONFUNC_MACRO;
    command(SkinFile::Main, 16);
    EXPECT_EQ(ok.asked, 2);
    EXPECT_EQ(profile().LedStyle, 0);
    EXPECT_EQ(profile().keys[5].ButtonFunc, BUTTONFUNC_NONE);
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc6"), "0");
}

TEST_F(MainWindowTest, DroppingRow2OnKey17AssignsPushesAndSaves)
{
    MainWindow& w = open();
    ASSERT_EQ(w.macroNames().size(), 3u);
    dropNumber(w, 202, 16);
    EXPECT_EQ(profile().keys[16].ButtonFunc, BUTTONFUNC_MACRO);
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc17"), "17");
    EXPECT_EQ(configValue("GROUP0", "MacroName17"), "charlie");
    EXPECT_EQ(w.skin().KeyButtons[16]->caption(), QStringLiteral("charlie"));
    EXPECT_TRUE(w.skin().KeyButtons[16]->isMarked());
    EXPECT_EQ(currentProfile(w.session().appliedConfig()).keys[16].ButtonFunc, BUTTONFUNC_MACRO);

    // Values below 200, rows that do not exist and keys outside 0..103 change nothing.
    const std::pair<int, int> ignored[] = { { 16, 20 }, { 203, 20 }, { 200, 104 } };
    for (const auto& [number, key] : ignored)
        dropNumber(w, number, key);
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc21"), "0");
}

TEST_F(MainWindowTest, AFilteredListDragsTheLibraryPositionOfItsMacro)
{
    MainWindow& w = open();
    w.skin().edit(SkinFile::Macro, 16)->setText(QStringLiteral("char"));
    command(SkinFile::Macro, 17);
    ASSERT_EQ(w.skin().macroNameList->count(), 1);
    EXPECT_EQ(w.skin().macroNameList->dragNumberOf(0), 202);
}

TEST_F(MainWindowTest, DraggingAMacroOffItsKeyRemovesItWhenThePointerLeaves)
{
    MainWindow& w = open();
    dropNumber(w, 200, 16);
    ASSERT_EQ(configValue("GROUP0", "ButtonFunc17"), "17");
    beginDrag(w, 16);
    hoverDrag(w, 16, 16); // over its own key
    EXPECT_EQ(profile().keys[16].ButtonFunc, BUTTONFUNC_MACRO);
    leaveDrag(w, 16); // leaves it
    EXPECT_EQ(profile().keys[16].ButtonFunc, BUTTONFUNC_NONE);
    EXPECT_EQ(profile().keys[16].MacroName[0], u'\0');
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc17"), "0");
    EXPECT_TRUE(w.skin().KeyButtons[16]->caption().isEmpty());
    EXPECT_EQ(w.keyAssigner().dragSourceKey(), -1);

    // A leave of a key the drag did not start from removes nothing.
    dropNumber(w, 201, 20);
    beginDrag(w, 16);
    hoverDrag(w, 16, 20);
    leaveDrag(w, 20);
    EXPECT_EQ(profile().keys[20].ButtonFunc, BUTTONFUNC_MACRO);

    // A press on the key that ends without a drag leaves no drag source behind: a later drag of
    // a macro name that passes over the key leaves it bound.
    beginDrag(w, 20);
    endDrag(w.skin().KeyButtons[20], false);
    hoverDrag(w, 200, 20);
    leaveDrag(w, 20);
    EXPECT_EQ(profile().keys[20].ButtonFunc, BUTTONFUNC_MACRO);
}

TEST_F(MainWindowTest, ClearKeysRemovesEveryAssignmentAndSaves)
{
    MainWindow& w = open();
    dropNumber(w, 201, 3);
    command(SkinFile::Macro, 20);
    EXPECT_EQ(profile().keys[3].ButtonFunc, BUTTONFUNC_NONE);
    EXPECT_EQ(configValue("GROUP0", "ButtonFunc4"), "0");
    EXPECT_TRUE(w.skin().KeyButtons[3]->caption().isEmpty());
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
    command(SkinFile::Color, 5 + 2);
    EXPECT_EQ(profile().KeyColor[2], static_cast<int32_t>(PresetColors[2]));
    EXPECT_EQ(profile().KeyColor[60], 0);
    command(SkinFile::Color, 25);
    EXPECT_EQ(profile().KeyColor[2], 0);
    EXPECT_TRUE(w.selection().isSelected(2));
}

TEST_F(MainWindowTest, EffectGroupsShowTheControlsOfTheEffect)
{
    MainWindow& w = open();
    command(SkinFile::Main, 12);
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
        EXPECT_EQ(!control(SkinFile::Color, 2)->isHidden(), c.a) << c.style;
        EXPECT_EQ(!control(SkinFile::Color, 3)->isHidden(), c.b) << c.style;
        EXPECT_EQ(!control(SkinFile::Color, 4)->isHidden(), c.c) << c.style;
        EXPECT_EQ(!control(SkinFile::Color, 13)->isHidden(), c.d) << c.style;
        EXPECT_EQ(!control(SkinFile::Main, 4)->isHidden(), c.e) << c.style;
        EXPECT_EQ(!control(SkinFile::Color, 5)->isHidden(), c.f) << c.style;
    }
    // Group E hidden on the lighting page stays hidden on the keys page.
    command(SkinFile::Main, 10);
    EXPECT_TRUE(control(SkinFile::Main, 4)->isHidden());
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
    const QPoint unselected = pointIn(w.skin().KeyRegions[30]);
    const QPoint selected = pointIn(w.skin().KeyRegions[31]);
    ASSERT_TRUE(w.skin().KeyRegions[30].contains(unselected));
    EXPECT_EQ(QColor(shot.pixel(unselected)), QColor(0x5B, 0x3D, 0x1E));
    EXPECT_EQ(QColor(shot.pixel(selected)), QColor(0x99, 0x66, 0x33));
}

TEST_F(MainWindowTest, TheColourPollTakesATypedColourOnceAndLimitsEachPartTo255)
{
    MainWindow& w = open();
    command(SkinFile::Main, 12);
    w.skin().edit(SkinFile::Color, 13)->setText(QStringLiteral("300"));
    w.skin().edit(SkinFile::Color, 16)->setText(QStringLiteral("0"));
    w.skin().edit(SkinFile::Color, 19)->setText(QStringLiteral("16"));
    w.lightingPage().pollColorBoxes();
    EXPECT_EQ(profile().LedColor, 0x1000FFu);
    EXPECT_EQ(w.skin().button(SkinFile::Color, 33)->caption(), QStringLiteral("00FF0010"));
    EXPECT_EQ(w.skin().edit(SkinFile::Color, 13)->text(), QStringLiteral("255"));
    // The same colour again changes nothing; a preset colour typed in marks its button.
    w.lightingPage().pollColorBoxes();
    EXPECT_EQ(profile().LedColor, 0x1000FFu);
    w.skin().edit(SkinFile::Color, 19)->setText(QStringLiteral("0"));
    w.lightingPage().pollColorBoxes();
    EXPECT_EQ(profile().LedColor, 0x0000FFu);
    EXPECT_TRUE(w.skin().button(SkinFile::Color, 5)->isChecked());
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
    const std::string mainScreen = IniFile(skins + "skin_main.ini").ReadString("Screen", "Main", "");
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
        const std::string name = ini.ReadString("Screen", c.key, "");
        ASSERT_FALSE(name.empty()) << c.file << " " << c.key;
        expected.push_back(loadPicture(QString::fromStdString(skins + name)));
        std::filesystem::rename(skins + name, skins + "pics/" + name);
        ASSERT_TRUE(ini.WriteString("Screen", c.key, std::string("pics") + c.separator + name));
    }

    const QString folder = QString::fromStdString(program.folder());
    QWidget window;
    const std::unique_ptr<MainSkin> skin = MainSkin::buildSkin(&window, folder);
    skin->finishPagePictures();
    const QImage loaded[] = { skin->MainScreen, skin->mask, skin->advanceScreen, skin->lightingScreen,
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
    SkinnedPushButton* save = skin->button(SkinFile::Color, 28);
    SkinnedPushButton* osd = skin->button(SkinFile::Advance, 1);
    ASSERT_TRUE(save && osd);
    EXPECT_FALSE(skin->MainScreen.isNull());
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
    EXPECT_FALSE(skin->button(SkinFile::Color, 27)->stateImage(SkinnedButton::Over).isNull());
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
            const std::string name = ini.ReadString("Screen", key, "");
            const std::string other = name.substr(0, name.rfind('.')) + "-other." + QByteArray(page.format).toLower().toStdString();
            ASSERT_TRUE(QImage(QString::fromStdString(skins + name)).save(QString::fromStdString(skins + other), page.format));
            ASSERT_TRUE(ini.WriteString("Screen", key, other));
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
    EXPECT_EQ(window.size(), skin->MainScreen.size());
    EXPECT_FALSE(skin->windowRegion.isEmpty());
    EXPECT_EQ(skin->advanceScreen.size(), skin->MainScreen.size());
    EXPECT_EQ(skin->lightingBackground.size(), skin->MainScreen.size());
    EXPECT_FALSE(skin->button(SkinFile::Advance, 1)->stateImage(SkinnedButton::Normal).isNull());
}

} // namespace
} // namespace vexa
