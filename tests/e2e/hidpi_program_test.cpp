// SPDX-License-Identifier: GPL-3.0-or-later
// The window on screens that scale it: at 1x, 1.5x and 2x the window takes its size times the
// scale, keeps its shape, shows the skin's @2x pictures wherever the scale is above 1 (their fine
// detail is on screen, not the plain picture blown up; the page pictures and the small ones such
// as the record button) and switches pages. The screenshots are
// saved beside the test binary as hidpi-<scale>-<page>.png.

#include "core/config/ini_file.h"
#include "support/program_session.h"
#include "support/picture_difference.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace vexa {
namespace {

using test::meanDifference;

using test::ProgramSession;

std::string skinsFolder()
{
    return ProgramSession::programFolder() + "skins/";
}

QImage skinPicture(const std::string& layoutFile, const char* key, bool fine)
{
    const std::string name = IniFile(skinsFolder() + layoutFile).readString("Screen", key, "");
    QString path = QString::fromStdString(skinsFolder() + name);
    if (fine)
        path.insert(path.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

/// A picture the program opens by its fixed name, or its @2x twin.
QImage smallPicture(const char* name, bool fine)
{
    QString path = QString::fromStdString(skinsFolder() + name);
    if (fine)
        path.insert(path.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

struct Scale {
    const char* factor;
    double value;
};

void PrintTo(const Scale& scale, std::ostream* out)
{
    *out << "scale " << scale.factor;
}

class HiDpiProgramTest : public ::testing::TestWithParam<Scale> { };

TEST_P(HiDpiProgramTest, WindowScalesAndShowsThePicturesMadeForItsScale)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    const Scale scale = GetParam();
    ProgramSession::Options options;
    options.screen = "2000x1600x24";
    options.environment = { { QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale.factor) } };
    ProgramSession session(options);
    ASSERT_TRUE(session.start()) << session.describe();

    const QImage plain = skinPicture("skin_main.ini", "Main", false);
    const QImage fine = skinPicture("skin_main.ini", "Main", true);
    ASSERT_FALSE(plain.isNull());
    ASSERT_EQ(fine.size(), plain.size() * 2) << "the skin carries a @2x picture of the keys page";
    const QSize onScreen(qRound(plain.width() * scale.value), qRound(plain.height() * scale.value));

    // The window on screen: the picture's size times the scale.
    const std::string shell
        = session.xdotool("search --onlyvisible --name '^Vexa_Driver_Config$' getwindowgeometry --shell");
    EXPECT_NE(shell.find("WIDTH=" + std::to_string(onScreen.width()) + "\n"), std::string::npos) << shell;
    EXPECT_NE(shell.find("HEIGHT=" + std::to_string(onScreen.height()) + "\n"), std::string::npos) << shell;

    // The keys page at rest is the Main picture: the screen matches the picture made for the
    // scale (the plain one at 1x, the @2x one above) better than the other one brought to size.
    // The pointer rests outside the window so that nothing is highlighted.
    session.xdotool(
        "mousemove " + std::to_string(onScreen.width() + 20) + " " + std::to_string(onScreen.height() + 20));
    QImage shot;
    ASSERT_TRUE(session.waitForScreen(QRect(QPoint(0, 0), onScreen), [&](const QImage& grabbed) {
        shot = grabbed.convertToFormat(QImage::Format_RGB32);
        return shot.size() == onScreen;
    })) << session.describe();
    shot.save(QStringLiteral("hidpi-%1-keys.png").arg(QString::fromLatin1(scale.factor)));
    const QImage plainSized = plain.scaled(onScreen, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage fineSized = fine.scaled(onScreen, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The title bar left of the tabs: the skin's name and logo drawn into the picture, no caption
    // the program draws and no corner of the window's shape.
    const QRect title(QPoint(qRound(20 * scale.value), qRound(10 * scale.value)),
        QSize(qRound(230 * scale.value), qRound(75 * scale.value)));
    const double toPlain = meanDifference(shot, plainSized, title);
    const double toFine = meanDifference(shot, fineSized, title);
    SCOPED_TRACE("difference to the plain picture " + std::to_string(toPlain) + ", to the @2x picture "
        + std::to_string(toFine));
    if (scale.value == 1.0) {
        EXPECT_LT(toPlain, 1.0);
        EXPECT_LT(toPlain, toFine);
    } else {
        EXPECT_LT(toFine, toPlain * 0.5);
    }
    if (scale.value == 2.0) {
        // Exactly the @2x picture: its fine detail (text edges, one-pixel lines at 2x) is on screen.
        EXPECT_LT(toFine, 1.0);
        EXPECT_GT(toPlain, 2.0) << "the @2x picture must differ from the plain one blown up";
    }

    // A small picture too: the record button on the keys page shows the @2x twin of its picture
    // above 1x (its caption's fine edges), the plain picture at 1x. The caption's middle is
    // compared, away from the button's rounded outline.
    const QImage recordPlain = smallPicture("Record.bmp", false);
    const QImage recordFine = smallPicture("Record.bmp", true);
    ASSERT_FALSE(recordPlain.isNull());
    ASSERT_EQ(recordFine.size(), recordPlain.size() * 2) << "the skin carries a @2x picture of the record button";
    const QRect record = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 15);
    const QSize recordOnScreen(qRound(recordPlain.width() * scale.value), qRound(recordPlain.height() * scale.value));
    const QImage recordShown
        = shot.copy(QRect(QPoint(qRound(record.x() * scale.value), qRound(record.y() * scale.value)), recordOnScreen));
    const QRect caption(QPoint(qRound(40 * scale.value), recordOnScreen.height() / 4),
        QSize(recordOnScreen.width() - qRound(60 * scale.value), recordOnScreen.height() / 2));
    const double recordToPlain = meanDifference(
        recordShown, recordPlain.scaled(recordOnScreen, Qt::IgnoreAspectRatio, Qt::FastTransformation), caption);
    const double recordToFine = meanDifference(
        recordShown, recordFine.scaled(recordOnScreen, Qt::IgnoreAspectRatio, Qt::FastTransformation), caption);
    SCOPED_TRACE("record button: difference to the plain picture " + std::to_string(recordToPlain)
        + ", to the @2x picture " + std::to_string(recordToFine));
    if (scale.value == 1.0) {
        EXPECT_LT(recordToPlain, 1.0);
        EXPECT_LT(recordToPlain, recordToFine);
    } else {
        // At 1.5x the button's corner falls between device pixels, so its pixels are half a
        // pixel off either picture brought to size; the @2x one still matches clearly better.
        EXPECT_LT(recordToFine, recordToPlain * 0.75);
    }
    if (scale.value == 2.0) {
        EXPECT_LT(recordToFine, 1.0);
        EXPECT_GT(recordToPlain, 2.0) << "the record button's @2x picture must differ from the plain one blown up";
    }

    // The lighting page's tab, clicked where it shows at this scale: the lighting page shows, and
    // the keyboard area no longer shows the keys page.
    const QRect tab = ProgramSession::mainControl(12);
    const QPoint tabCentre(qRound(tab.center().x() * scale.value), qRound(tab.center().y() * scale.value));
    session.click(tabCentre);
    const QRect keyboard(QPoint(0, qRound(140 * scale.value)), QSize(onScreen.width(), qRound(220 * scale.value)));
    EXPECT_TRUE(session.waitForScreen(QRect(QPoint(0, 0), onScreen),
        [&](const QImage& grabbed) {
            const QImage now = grabbed.convertToFormat(QImage::Format_RGB32);
            if (now.size() != onScreen)
                return false;
            shot = now;
            return meanDifference(now, plainSized, keyboard) > 5.0;
        }))
        << "the lighting page did not show\n"
        << session.describe();
    shot.save(QStringLiteral("hidpi-%1-lighting.png").arg(QString::fromLatin1(scale.factor)));
    EXPECT_TRUE(session.running());
}

INSTANTIATE_TEST_SUITE_P(Scales, HiDpiProgramTest,
    ::testing::Values(Scale { "1", 1.0 }, Scale { "1.5", 1.5 }, Scale { "2", 2.0 }),
    [](const ::testing::TestParamInfo<Scale>& info) {
        return std::string("x") + (info.param.value == 1.0 ? "1" : info.param.value == 1.5 ? "1_5" : "2");
    });

} // namespace
} // namespace vexa
