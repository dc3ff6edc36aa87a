// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a user sees it on a virtual display: it speaks the language of the user's locale,
// its lists and message boxes stay dark (also while disabled, empty or asking), and a key bound to
// a macro keeps its legend and shows the name, elided to fit, on the cap.
#include "e2e/macro_area.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>

namespace vexa {
namespace {

using test::ProgramSession;

constexpr int kKeyQ = 38;

/// The brightest channel of any pixel of `image`.
int brightest(const QImage& image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            most = std::max({ most, c.red(), c.green(), c.blue() });
        }
    return most;
}

/// The mean lightness (0..255) of `image`.
double meanLightness(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixelColor(x, y).lightness();
    return image.isNull() ? 0 : sum / (image.width() * image.height());
}

/// How many pixels of `image` are light (a legend's, not a cap's).
int lightPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).lightness() >= 0x90;
    return count;
}

/// Whether every pixel of `image` has the same colour.
bool oneColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (image.pixel(0, 0) & 0xFFFFFF))
                return false;
    return true;
}

/// How many pixels of two equally large pictures differ.
int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return count;
}

/// The macro chooser as the screen shows it once its caption is drawn (the window manager maps the
/// window before its first paint).
QImage shownChooser(const ProgramSession& session)
{
    const QRect chooser = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 9);
    EXPECT_TRUE(session.waitForScreen(chooser, [](const QImage& shown) { return !shown.isNull() && brightest(shown) >= 0xA0; }))
        << "the chooser shows no caption";
    return session.grab(chooser);
}

/// The macro chooser's caption and the message box for a missing name, under `locale`.
struct LanguageLook {
    QImage chooser;
    QImage message;
};

LanguageLook lookUnder(const char* locale, const char* screenshot)
{
    ProgramSession session;
    session.setLocale(QString::fromLatin1(locale));
    EXPECT_TRUE(session.start()) << session.describe();
    LanguageLook look;
    look.chooser = shownChooser(session);
    session.saveScreen(screenshot);
    // The add button with an empty name box asks for a name in a message box.
    session.click(test::controlPoint(test::AddMacro));
    const std::optional<test::ShownWindow> message = test::waitForOtherWindow(session);
    EXPECT_TRUE(message) << "no message asked for a name; " << session.describe();
    if (message) {
        // Drawn once its text shows.
        EXPECT_TRUE(session.waitForScreen(
            message->rect, [](const QImage& shown) { return !shown.isNull() && brightest(shown) >= 0xA0; }));
        look.message = session.grab(message->rect);
        session.saveScreen(std::string(screenshot) + "_message");
        session.xdotool("windowfocus --sync " + message->id + " key Return");
        EXPECT_TRUE(test::waitUntilOnlyTheMainWindowShows(session)) << session.describe();
    }
    EXPECT_TRUE(session.running()) << session.programState();
    return look;
}

TEST(LookProgramTest, TheWindowAndItsMessagesFollowTheLocaleAndStayDark)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    const LanguageLook english = lookUnder("C.UTF-8", "look_english");
    const LanguageLook chinese = lookUnder("zh_CN.UTF-8", "look_chinese");
    // A locale asking for English first is English, although a Chinese translation is there.
    ProgramSession session;
    session.setLocale(QStringLiteral("en_US.UTF-8"));
    ASSERT_TRUE(session.start()) << session.describe();
    const QImage englishFirst = shownChooser(session);

    ASSERT_FALSE(english.chooser.isNull());
    ASSERT_FALSE(chinese.chooser.isNull());
    // The chooser's caption is another text under the Chinese locale, and the same as under C for
    // a user who asks for English.
    EXPECT_GT(differingPixels(english.chooser, chinese.chooser), 20);
    EXPECT_EQ(differingPixels(english.chooser, englishFirst), 0);
    // Both message boxes are dark, the other text in them too.
    ASSERT_FALSE(english.message.isNull());
    ASSERT_FALSE(chinese.message.isNull());
    EXPECT_LT(meanLightness(english.message), 80);
    EXPECT_LT(meanLightness(chinese.message), 80);
    EXPECT_GT(differingPixels(english.message, chinese.message), 20);
}

TEST(LookProgramTest, ListsStayDarkWhenDisabledAndShowNoHandleWithNothingToScroll)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("demo", {});
    // More macros than the macro chooser's menu shows at once: it scrolls.
    for (const char* name : { "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8" })
        session.seedMacro(name, {});
    ASSERT_TRUE(session.start()) << session.describe();

    // The chooser's menu scrolls on a dark scroll bar with a handle, not on a light native one.
    session.click(ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 9).center());
    const std::optional<test::ShownWindow> menu = test::waitForOtherWindow(session);
    ASSERT_TRUE(menu) << "the macro chooser opened no menu; " << session.describe();
    const QRect menuBar(menu->rect.right() - 13, menu->rect.top() + 1, 12, menu->rect.height() - 2);
    QImage bar;
    EXPECT_TRUE(session.waitForScreen(menuBar, [&](const QImage& shown) {
        bar = shown;
        return !shown.isNull() && !oneColour(shown);
    })) << "no scroll handle on the menu; "
        << session.describe();
    EXPECT_LT(brightest(bar), 0x70) << "a light scroll bar on the menu; " << session.describe();
    session.click(QPoint(menu->rect.left() + 20, menu->rect.top() + 8)); // choosing a macro closes it
    ASSERT_TRUE(test::waitUntilOnlyTheMainWindowShows(session)) << session.describe();

    const QRect names = test::nameListRect();
    const QRect events = test::eventListRect();
    session.click(test::rowPoint(names, 0)); // "demo" becomes the current macro: no entries
    // The empty event list's scroll bar: one colour from top to bottom, no handle.
    const QRect eventBar(events.right() - 11, events.top(), 12, events.height());
    EXPECT_TRUE(session.waitForScreen(eventBar, [](const QImage& bar) {
        return !bar.isNull() && oneColour(bar) && brightest(bar) < 0x30;
    })) << "the empty list's scroll bar shows a handle; "
        << session.describe();

    // Recording disables the macro list; it stays dark, its row dimmed.
    session.click(test::controlPoint(test::recordStop));
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceStatus().contains("\"attached\":false"); }))
        << session.describe();
    int seen = 0;
    EXPECT_TRUE(session.waitForScreen(names, [&](const QImage& list) {
        seen = brightest(list);
        return !list.isNull() && seen < 0x60;
    })) << "the disabled list shows a pixel of lightness "
        << seen << "; " << session.describe();
    session.click(test::controlPoint(test::recordStop));
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceStatus().contains("\"attached\":true"); }))
        << session.describe();
    // Enabled again, its row reads light again.
    EXPECT_TRUE(session.waitForScreen(names, [](const QImage& list) { return brightest(list) >= 0xC0; }))
        << session.describe();
}

// The record button, a shaped window, lights while the pointer is over it and goes out once the
// pointer has left: slowly onto the plain background, or in one jump onto another control.
TEST(LookProgramTest, TheRecordButtonLightsUnderThePointerAndGoesOutWhenItLeaves)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    ASSERT_TRUE(session.start()) << session.describe();
    const QRect record = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", test::recordStop);
    const QPoint resting(30, 110); // plain background: no control reacts to the pointer there
    session.moveTo(resting);
    // The button is out and painted once two looks in a row agree.
    QImage plain;
    ASSERT_TRUE(session.waitForScreen(record, [&](const QImage& now) {
        const bool steady = !now.isNull() && now == plain;
        plain = now;
        return steady;
    }));

    struct Case {
        const char* name;
        QPoint away;
        bool slow;
    };
    for (const Case& c : { Case { "onto the background, slowly", resting, true },
             Case { "onto another control, in one jump", test::controlPoint(test::Insert), false } }) {
        SCOPED_TRACE(c.name);
        session.moveTo(record.center());
        ASSERT_TRUE(session.waitForScreen(record, [&](const QImage& now) { return now != plain; }))
            << "the record button does not light under the pointer";
        const int steps = c.slow ? 12 : 1;
        for (int step = 1; step <= steps; ++step)
            session.moveTo(record.center() + (c.away - record.center()) * step / steps);
        EXPECT_TRUE(session.waitForScreen(record, [&](const QImage& now) { return now == plain; }))
            << "the record button stays lit after the pointer left";
    }
    ASSERT_TRUE(session.running()) << session.programState();
}

TEST(LookProgramTest, ABoundKeyKeepsItsLegendAndShowsTheNameElidedOnTheCap)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("Second", { { 1, 4 }, { 0, 4 } });
    session.seedConfigValue("GROUP0", "ButtonFunc" + std::to_string(kKeyQ + 1), "17");
    session.seedConfigValue("GROUP0", "MacroName" + std::to_string(kKeyQ + 1), "Second");
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect key = ProgramSession::keyRect(kKeyQ);
    // Inside the mark frame: the legend above, the band with the name along the bottom.
    const int bandHeight = std::min(8, key.height() / 3);
    const QRect band(key.left() + 3, key.top() + key.height() - 3 - bandHeight, key.width() - 6, bandHeight);
    const QRect cap(key.left() + 3, key.top() + 3, key.width() - 6, key.height() - 6);
    const QRect aboveBand(cap.left(), cap.top(), cap.width(), band.top() - cap.top());
    session.moveTo(QPoint(5, 5));
    const QImage boundAbove = session.grab(aboveBand);
    const QImage boundBand = session.grab(band);
    ASSERT_FALSE(boundAbove.isNull());
    ASSERT_FALSE(boundBand.isNull());

    // The name is written on the band, and no letter is cut at its ends: the outer columns stay
    // the band's own dark.
    EXPECT_GE(brightest(boundBand), 0x90) << "no name on the cap; " << session.describe();
    const QImage ends[] = { boundBand.copy(0, 0, 1, boundBand.height()),
        boundBand.copy(boundBand.width() - 1, 0, 1, boundBand.height()) };
    for (const QImage& end : ends)
        EXPECT_LT(brightest(end), 0x50) << "the name runs into the band's end; " << session.describe();

    // Unbound (dragged off), the key shows its plain legend again; bound, the whole legend stood
    // above the band, as light and nearly as large.
    session.drag(key.center(), key.center() + QPoint(key.width() / 2 + 30, 0), 8);
    ASSERT_TRUE(ProgramSession::waitFor(
        [&] { return session.configFile().readInt("GROUP0", "ButtonFunc" + std::to_string(kKeyQ + 1), 0) != 17; }))
        << session.describe();
    session.moveTo(QPoint(5, 5));
    EXPECT_TRUE(session.waitForScreen(band, [&](const QImage& now) { return differingPixels(now, boundBand) > 0; }))
        << "the name stayed on the unbound key";
    const QImage plainCap = session.grab(cap);
    ASSERT_FALSE(plainCap.isNull());
    EXPECT_GE(brightest(boundAbove), brightest(plainCap) - 0x20) << "the bound key's legend is dimmed or hidden";
    EXPECT_GE(lightPixels(boundAbove) * 2, lightPixels(plainCap)) << "the bound key hides part of its legend";
}

} // namespace
} // namespace vexa
