// SPDX-License-Identifier: GPL-3.0-or-later
// The main window moved between two screens of the offscreen platform, one plain and one that
// doubles every pixel: its pictures follow it (the skin's @2x pictures on the doubled screen, the
// plain ones back on the plain screen), decoded beside the window, and what the window paints is
// the detail of the pictures made for its screen. The screens come from the platform's own
// configuration file, so the test has a main of its own.
#include "core/config/ini_file.h"
#include "platform/images.h"
#include "support/temp_dir.h"
#include "support/user_folders.h"
#include "support/picture_difference.h"
#include "ui/main_skin.h"
#include "ui/main_window.h"
#include "widgets/image_slider.h"
#include "widgets/image_slider_thumb.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_push_button.h"

#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace vexa {
namespace {

using test::meanDifference;

const QString kProgramFolder = QStringLiteral(VEXA_PROGRAM_DIR);

QScreen* screenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name))
            return screen;
    }
    return nullptr;
}

/// Runs the event loop until `done` holds or 30 seconds pass: a reload decodes every page's
/// pictures again, which takes a while on a loaded machine.
bool waitForPictures(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 30000);
}

/// A main window without a service, shown on the plain screen with all its pictures in place.
struct WindowOnPlainScreen {
    explicit WindowOnPlainScreen(QScreen* plain)
        : window(optionsFor(data))
    {
        window.initialize();
        window.setScreen(plain);
        window.show();
    }
    bool picturesInPlace()
    {
        return waitForPictures([&] { return window.skin().pagePicturesFinished() && !window.skin().reloadPending(); });
    }

    static MainWindow::Options optionsFor(const test::TempDir& data)
    {
        MainWindow::Options options;
        options.programFolder = kProgramFolder;
        options.dataFolder = data.folder() + "Orvane Vexa/";
        QDir().mkpath(QString::fromStdString(options.dataFolder + "Macros"));
        options.startService = false;
        return options;
    }

    test::TempDir data;
    MainWindow window;
};

/// The keys page's picture as the skin carries it, plain or @2x.
QImage mainPicture(bool fine)
{
    const std::string skins = kProgramFolder.toStdString() + "skins/";
    const QString path
        = QString::fromStdString(skins + IniFile(skins + "skin_main.ini").readString("Screen", "Main", ""));
    return QImage(fine ? doubleResolutionPath(path) : path).convertToFormat(QImage::Format_RGB32);
}

TEST(ScreenScaleTest, PicturesFollowTheWindowToAScreenOfAnotherScale)
{
    QScreen* plain = screenNamed("plain");
    QScreen* fine = screenNamed("fine");
    ASSERT_TRUE(plain && fine) << "the offscreen platform did not take its screens";
    ASSERT_EQ(fine->devicePixelRatio(), 2.0);

    WindowOnPlainScreen shown(plain);
    MainWindow& window = shown.window;
    MainSkin& skin = window.skin();
    ASSERT_TRUE(shown.picturesInPlace());
    const QSize windowSize = window.size();
    const QPoint recordPlace = skin.macro.record->pos();
    const QSize recordSize = skin.macro.record->size();
    // The title bar left of the tabs: the skin's name and logo drawn into the picture.
    const QRect title(20, 10, 230, 75);

    struct Step {
        QScreen* screen;
        qreal ratio;
    };
    for (const Step& step : { Step { fine, 2.0 }, Step { plain, 1.0 }, Step { fine, 2.0 } }) {
        SCOPED_TRACE("on the screen " + step.screen->name().toStdString());
        window.setScreen(step.screen);
        ASSERT_EQ(window.devicePixelRatioF(), step.ratio);
        ASSERT_TRUE(waitForPictures([&] { return !skin.reloadPending(); }));
        EXPECT_EQ(skin.pictureRatio(), step.ratio);
        // Every kind of picture is the one made for the screen, and nothing moves or resizes.
        EXPECT_EQ(skin.mainScreen.devicePixelRatio(), step.ratio);
        EXPECT_EQ(skin.lightingScreen.devicePixelRatio(), step.ratio);
        EXPECT_EQ(skin.keyboardOverlay.devicePixelRatio(), step.ratio);
        SkinnedPushButton* importButton = skin.profiles.importProfile;
        SkinnedPushButton* saveButton = skin.lighting.save;
        ASSERT_TRUE(importButton && saveButton);
        EXPECT_EQ(importButton->stateImage(SkinnedButton::Normal).devicePixelRatio(), step.ratio);
        EXPECT_EQ(saveButton->stateImage(SkinnedButton::Normal).devicePixelRatio(), step.ratio);
        EXPECT_EQ(skin.macro.record->picture(ShapedWidget::Normal).devicePixelRatio(), step.ratio);
        EXPECT_EQ(skin.macro.record->pos(), recordPlace);
        EXPECT_EQ(skin.macro.record->size(), recordSize);
        EXPECT_EQ(skin.lighting.brightness->thumb()->size(), QSize(16, 16));
        EXPECT_EQ(window.size(), windowSize);

        // What the window paints there: the detail of the picture made for the screen.
        const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(painted.size(), windowSize * step.ratio);
        const QImage made = mainPicture(step.ratio > 1.0);
        const QImage other = mainPicture(step.ratio <= 1.0).scaled(painted.size());
        const QRect area(title.topLeft() * step.ratio, title.size() * step.ratio);
        const double toMade = meanDifference(painted, made, area);
        const double toOther = meanDifference(painted, other, area);
        SCOPED_TRACE("difference to the picture made for the screen " + std::to_string(toMade) + ", to the other "
            + std::to_string(toOther));
        EXPECT_LT(toMade, 1.0);
        EXPECT_LT(toMade, toOther);
        if (step.ratio > 1.0) {
            EXPECT_GT(toOther, 2.0) << "the @2x picture must differ from the plain one blown up";
        }
    }
}

// Moves faster than the pictures decode: the window ends with the pictures of the screen it
// stays on, whatever reload was still on its way.
TEST(ScreenScaleTest, QuickMovesEndWithThePicturesOfTheLastScreen)
{
    QScreen* plain = screenNamed("plain");
    QScreen* fine = screenNamed("fine");
    ASSERT_TRUE(plain && fine);
    WindowOnPlainScreen shown(plain);
    MainWindow& window = shown.window;
    MainSkin& skin = window.skin();
    ASSERT_TRUE(shown.picturesInPlace());
    for (QScreen* screen : { fine, plain, fine, plain, fine })
        window.setScreen(screen);
    ASSERT_TRUE(waitForPictures([&] { return !skin.reloadPending(); }));
    EXPECT_EQ(skin.pictureRatio(), 2.0);
    EXPECT_EQ(skin.mainScreen.devicePixelRatio(), 2.0);
    EXPECT_EQ(skin.lightingScreen.devicePixelRatio(), 2.0);
    EXPECT_EQ(skin.statistics.startStop->picture(ShapedWidget::Normal).devicePixelRatio(), 2.0);
}

// A move between two screens that take the same pictures decodes nothing again.
TEST(ScreenScaleTest, AScreenOfTheSameKindReloadsNothing)
{
    QWidget window;
    const std::unique_ptr<MainSkin> skin = MainSkin::buildSkin(&window, kProgramFolder);
    skin->finishPagePictures();
    const qreal ratio = skin->pictureRatio();
    EXPECT_FALSE(skin->followDevicePixelRatio(ratio));
    EXPECT_FALSE(skin->reloadPending());
    if (ratio > 1.0) {
        EXPECT_FALSE(skin->followDevicePixelRatio(1.5));
    }
}

} // namespace
} // namespace vexa

// Two screens side by side: "plain" at one device pixel per window pixel, "fine" at two.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    const QString config = home.path() + QStringLiteral("/screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "plain", "x": 0, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "fine", "x": 1600, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    vexa::test::useTemporaryUserFolders(home.path());
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
