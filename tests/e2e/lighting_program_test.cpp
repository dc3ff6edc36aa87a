// SPDX-License-Identifier: GPL-3.0-or-later
// The lighting page of the whole program on a virtual display, driven like a user with xdotool:
// effects and directions from the menus, the sliders and their buttons, per-key colours, and the
// revert, save and default buttons, and a click on the colour bar's track. Judged by what the keyboard service holds, what config.ini
// says and what the screen shows.
#include "core/device/lighting_requests.h"
#include "support/picture_difference.h"
#include "support/program_session.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace vexa {
namespace {

using test::ProgramSession;
using test::share;

constexpr int kEffects = 10;
constexpr int kDirections = 2;
// The flag a committed (saved) lighting carries in its "color".
constexpr qint64 kCommitFlag = 0x1000000;
// Width of the slider thumb picture (Dot.png) and the travel of its left edge.
constexpr int kThumbWidth = 16;

std::string compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

/// Polls the service until its last effect request holds every field as given.
::testing::AssertionResult serviceEffectIs(
    const ProgramSession& session, std::initializer_list<std::pair<const char*, qint64>> fields)
{
    QJsonObject effect;
    const bool reached = ProgramSession::waitFor(
        [&] {
            effect = session.serviceState().value(QStringLiteral("effect")).toObject();
            for (const auto& [field, value] : fields) {
                if (effect.value(QLatin1String(field)).toInteger(-1) != value)
                    return false;
            }
            return true;
        },
        std::chrono::seconds(15));
    if (reached)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the service's effect is " << compact(effect);
}

/// Polls the service until the per-key colours of `keys` (key index, colour as 0xRRGGBB) hold.
::testing::AssertionResult serviceKeyColorsAre(
    const ProgramSession& session, const std::vector<std::pair<int, qint64>>& keys)
{
    QJsonObject request;
    const bool reached = ProgramSession::waitFor(
        [&] {
            request = session.serviceState().value(QStringLiteral("keys")).toObject();
            const QJsonArray colors = request.value(QStringLiteral("colors")).toArray();
            for (const auto& [key, color] : keys) {
                if (key >= colors.size() || colors.at(key).toInteger(-1) != color)
                    return false;
            }
            return true;
        },
        std::chrono::seconds(15));
    if (reached)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the service's key colours are " << compact(request);
}

void clickAs(const ProgramSession& session, QPoint point, bool quick)
{
    if (quick)
        session.click(point);
    else
        session.slowClick(point);
}

/// Opens the bitmap menu under `anchor` and chooses its row `row` of `rows`.
::testing::AssertionResult chooseFromMenu(ProgramSession& session, const QRect& anchor, int rows, int row, bool quick)
{
    clickAs(session, anchor.center(), quick);
    if (!ProgramSession::waitFor([&] { return session.dialogs().size() == 1; }, std::chrono::seconds(15)))
        return ::testing::AssertionFailure() << "the menu did not open; " << session.describe();
    const QRect menu = session.dialogs().front();
    const int rowHeight = menu.height() / rows;
    clickAs(session, QPoint(menu.center().x(), menu.top() + row * rowHeight + rowHeight / 2), quick);
    if (!ProgramSession::waitFor([&] { return session.dialogs().empty(); }, std::chrono::seconds(15)))
        return ::testing::AssertionFailure() << "the menu stayed open";
    return ::testing::AssertionSuccess();
}

/// The centre of a horizontal slider's thumb showing `value` of min..max.
QPoint thumbCentre(const QRect& bar, int value, int min, int max)
{
    const int travel = bar.width() - kThumbWidth;
    return QPoint(bar.left() + travel * (value - min) / (max - min) + kThumbWidth / 2, bar.center().y());
}

class LightingProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramSession::canRun())
            GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    }

    /// Starts the program (after the seeds) and opens the lighting page.
    void startOnLightingPage()
    {
        ASSERT_TRUE(session.start()) << session.describe();
        session.click(ProgramSession::mainControl(12).center());
    }

    /// Answers the warning dialog that opens with its first (OK) or second (Cancel) button.
    ::testing::AssertionResult answerWarning(bool ok)
    {
        if (!ProgramSession::waitFor([&] { return session.dialogs().size() == 1; }, std::chrono::seconds(15)))
            return ::testing::AssertionFailure() << "no warning dialog; " << session.describe();
        const QRect button = ProgramSession::skinRect("skin_reset.ini", "BUTTONPOS", ok ? 1 : 2);
        session.click(button.translated(session.dialogs().front().topLeft()).center());
        if (!ProgramSession::waitFor([&] { return session.dialogs().empty(); }, std::chrono::seconds(15)))
            return ::testing::AssertionFailure() << "the warning dialog stayed open";
        return ::testing::AssertionSuccess();
    }

    ProgramSession session;
};

TEST_F(LightingProgramTest, EveryEffectAndDirectionChosenFromTheMenusReachesTheService)
{
    startOnLightingPage();
    // Static is the starting effect: choosing it first would change nothing, so it comes last.
    for (int effect : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 }) {
        SCOPED_TRACE("effect " + std::to_string(effect));
        const bool quick = effect % 2 == 0;
        ASSERT_TRUE(chooseFromMenu(session, ProgramSession::colorControl(1), kEffects, effect, quick));
        EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(effect) } }));
        if (effect != 2)
            continue;
        // Only the wave has a direction; it starts at 3, its menu offers 2 and 3.
        for (int row : { 0, 1 }) {
            SCOPED_TRACE("direction row " + std::to_string(row));
            ASSERT_TRUE(chooseFromMenu(session, ProgramSession::colorControl(2), kDirections, row, row == 0));
            EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(2) }, { "direction", row + 2 } }));
        }
    }
    EXPECT_TRUE(session.running()) << session.describe();
}

TEST_F(LightingProgramTest, SlidersFollowTheirThumbsAndButtonsAndTheZoneSwitchesLightTheirZones)
{
    // The wave shows both sliders; brightness 255 puts its thumb at the left end, speed 3 in the middle.
    session.seedConfigValue("GROUP0", "LedStyle", "2");
    session.seedConfigValue("GROUP0", "LedIntensity", "255");
    session.seedConfigValue("GROUP0", "LedSpeed", "3");
    session.seedConfigValue("GROUP0", "ColorIndex", "0");
    startOnLightingPage();

    const QRect brightness = ProgramSession::colorControl(3);
    const QRect speed = ProgramSession::colorControl(4);
    const int travel = brightness.width() - kThumbWidth;
    // The brightness slider shows 255 - LedIntensity; the speed slider 6 - LedSpeed.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* field;
        qint64 expected;
    };
    const int middle = 56;
    const std::vector<Step> steps {
        { "brightness thumb dragged to the middle",
            [&] {
                const QPoint from = thumbCentre(brightness, 0, 0, 255);
                session.drag(from, from + QPoint(middle, 0), 8);
            },
            "color", 255 - middle * 255 / travel },
        { "brightness thumb flicked beyond the right end",
            [&] {
                const QPoint from = thumbCentre(brightness, middle * 255 / travel, 0, 255);
                session.fastDrag(from, from + QPoint(3 * travel, 0));
            },
            "color", 0 },
        { "brightness thumb dragged beyond the left end, pressed 2 px inside its right edge",
            [&] {
                const QPoint from(brightness.left() + travel + kThumbWidth - 3, brightness.center().y());
                session.drag(from, QPoint(brightness.left() - 40, from.y()), 6);
            },
            "color", 255 },
        { "brightness + (quick click)", [&] { session.click(ProgramSession::colorControl(32).center()); }, "color", 254 },
        { "brightness - (slow click)", [&] { session.slowClick(ProgramSession::colorControl(31).center()); }, "color", 255 },
        { "speed thumb flicked beyond the left end",
            [&] {
                const QPoint from = thumbCentre(speed, 3, 1, 5);
                session.fastDrag(from, from - QPoint(2 * travel, 0));
            },
            "speed", 5 },
        { "speed thumb dragged beyond the right end",
            [&] {
                const QPoint from = thumbCentre(speed, 1, 1, 5);
                session.drag(from, QPoint(speed.right() + 30, from.y()), 8);
            },
            "speed", 1 },
        { "speed - (quick click)", [&] { session.click(ProgramSession::colorControl(41).center()); }, "speed", 2 },
        { "speed + (slow click)", [&] { session.slowClick(ProgramSession::colorControl(42).center()); }, "speed", 1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(2) }, { step.field, step.expected } }));
    }

    // The logo and edge zone switches light their zone while pressed in; outside the per-key
    // effect the service gets just these two positions, an unlit one as 0x010000.
    struct Zone {
        int control;
        std::vector<std::pair<int, qint64>> expected;
    };
    for (const Zone& zone : { Zone { 4, { { 0, 0 }, { 1, 0x010000 } } }, Zone { 5, { { 0, 0 }, { 1, 0 } } },
             Zone { 4, { { 0, 0x010000 }, { 1, 0 } } } }) {
        SCOPED_TRACE("zone switch " + std::to_string(zone.control));
        clickAs(session, ProgramSession::mainControl(zone.control).center(), zone.control == 4);
        EXPECT_TRUE(serviceKeyColorsAre(session, zone.expected));
    }
}

TEST_F(LightingProgramTest, TheKeyboardAndTheWheelMoveTheSliders)
{
    session.seedConfigValue("GROUP0", "LedStyle", "2");
    session.seedConfigValue("GROUP0", "LedIntensity", "255");
    session.seedConfigValue("GROUP0", "LedSpeed", "3");
    startOnLightingPage();
    const QRect brightness = ProgramSession::colorControl(3);
    const QRect speed = ProgramSession::colorControl(4);

    // A click on the speed thumb that moves nothing gives the slider the keyboard; the keys then
    // step it, and the keyboard gets 6 - the slider's value.
    session.click(thumbCentre(speed, 3, 1, 5));
    struct Step {
        const char* keys;
        qint64 speed;
    };
    for (const Step& step : { Step { "End", 1 }, Step { "Left", 2 }, Step { "Home", 5 }, Step { "Right", 4 } }) {
        SCOPED_TRACE(step.keys);
        session.keys(step.keys);
        EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(2) }, { "speed", step.speed } }));
    }

    // The wheel turned away over the brightness slider raises the brightness (lowers LedIntensity,
    // which the keyboard gets as "color"); turned back by as much, it is where it began.
    session.moveTo(QPoint(brightness.right() - 10, brightness.center().y()));
    session.xdotool("click 4");
    qint64 color = -1;
    EXPECT_TRUE(ProgramSession::waitFor(
        [&] {
            color = session.serviceState()
                        .value(QStringLiteral("effect"))
                        .toObject()
                        .value(QStringLiteral("color"))
                        .toInteger(-1);
            return color >= 0 && color < 255;
        },
        std::chrono::seconds(15)))
        << "color " << color;
    session.xdotool("click 5");
    EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(2) }, { "color", 255 }, { "speed", 4 } }));
    EXPECT_TRUE(session.running()) << session.describe();
}

TEST_F(LightingProgramTest, PerKeyColoursPaintTheKeysSelectedByClickControlClickAndBand)
{
    session.seedConfigValue("GROUP0", "LedStyle", "9");
    startOnLightingPage();

    // Key indexes and the preset colours (as the service gets them, 0xRRGGBB).
    const int q = 38, w = 39, e = 40, r = 41, t = 42, one = 17, two = 18, three = 19, four = 20;
    const qint64 yellow = 0xFFFF00, green = 0x00FF00, blue = 0x0000FF, magenta = 0xFF00FF;
    auto preset = [](int index) { return ProgramSession::colorControl(5 + index).center(); };
    auto key = [](int index) { return ProgramSession::keyRect(index).center(); };

    // A quick click selects one key, a preset paints it; the others stay dark.
    session.click(key(q));
    session.click(preset(2));
    EXPECT_TRUE(serviceKeyColorsAre(session, { { q, green }, { w, 0 } }));
    // The window shows the selected key in its full colour.
    const QRect qOnScreen = ProgramSession::keyRect(q);
    EXPECT_TRUE(session.waitForScreen(qOnScreen, [](const QImage& image) {
        return share(image, QColor(0, 255, 0)) > 0.3;
    })) << session.describe();

    // A slow click selects another key instead.
    session.slowClick(key(w));
    session.click(preset(4));
    EXPECT_TRUE(serviceKeyColorsAre(session, { { q, green }, { w, blue } }));

    // Ctrl-click adds a key to the selection.
    session.click(key(e));
    session.xdotool("keydown ctrl");
    session.click(key(r));
    session.xdotool("keyup ctrl");
    session.slowClick(preset(1));
    EXPECT_TRUE(serviceKeyColorsAre(session, { { e, yellow }, { r, yellow }, { w, blue } }));

    // A rubber band from inside "1" to inside "3" selects the three keys it touches.
    const QRect first = ProgramSession::keyRect(one);
    const QRect last = ProgramSession::keyRect(three);
    session.drag(first.topLeft() + QPoint(4, 4), last.bottomRight() - QPoint(4, 4), 10);
    session.click(preset(5));
    EXPECT_TRUE(serviceKeyColorsAre(
        session, { { one, magenta }, { two, magenta }, { three, magenta }, { four, 0 }, { e, yellow } }));
    // "Clear selected" takes the colour off the selected keys only.
    session.click(ProgramSession::colorControl(25).center());
    EXPECT_TRUE(serviceKeyColorsAre(session, { { one, 0 }, { two, 0 }, { three, 0 }, { e, yellow } }));

    // The colour picker paints the selected key with the colour shown under the pointer.
    session.click(key(t));
    const QRect picker = ProgramSession::colorControl(23);
    const QPoint pick(picker.left() + picker.width() / 3, picker.top() + picker.height() / 4);
    const QImage shown = session.grab(QRect(pick, QSize(1, 1)));
    ASSERT_FALSE(shown.isNull());
    const qint64 picked = shown.pixel(0, 0) & 0xFFFFFF;
    ASSERT_NE(picked, 0) << "the picker shows black where the test picks";
    session.click(pick);
    EXPECT_TRUE(serviceKeyColorsAre(session, { { t, picked }, { r, yellow } }));

    // The colour editor: a red part typed into its box, then one step down with its button.
    const qint64 greenAndBlue = picked & 0x00FFFF;
    session.click(ProgramSession::colorControl(13).center());
    session.keys("ctrl+a 2 0 0");
    EXPECT_TRUE(serviceKeyColorsAre(session, { { t, (200 << 16) | greenAndBlue } }));
    session.slowClick(ProgramSession::colorControl(15).center());
    EXPECT_TRUE(serviceKeyColorsAre(session, { { t, (199 << 16) | greenAndBlue } }));

    // The colour bar's thumb dragged to its top picks the colour at the top of the picker, in
    // the column picked last.
    const QRect bar = ProgramSession::colorControl(24);
    const QImage top = session.grab(QRect(QPoint(pick.x(), picker.top()), QSize(1, 1)));
    ASSERT_FALSE(top.isNull());
    const QPoint thumb(bar.center().x(), bar.bottom() - 6); // the thumb is 12 pixels high
    session.drag(thumb, QPoint(thumb.x(), bar.top() - 30), 8);
    EXPECT_TRUE(serviceKeyColorsAre(session, { { t, top.pixel(0, 0) & 0xFFFFFF }, { r, yellow } }));

    // Unselected, the first key is shown dimmed to three fifths.
    EXPECT_TRUE(session.waitForScreen(qOnScreen, [](const QImage& image) {
        return share(image, QColor(0, 153, 0)) > 0.3;
    })) << session.describe();

    // Saved, config.ini holds every key's colour (as 0xBBGGRR, numbered from 1).
    session.click(ProgramSession::colorControl(28).center());
    auto saved
        = [&](int index) { return session.configFile().readInt("GROUP0", "KeyColor" + std::to_string(index + 1), -1); };
    EXPECT_TRUE(ProgramSession::waitFor([&] { return saved(q) == 0x00FF00; })) << saved(q);
    EXPECT_EQ(saved(w), 0xFF0000);
    EXPECT_EQ(saved(e), 0x00FFFF);
    EXPECT_EQ(saved(one), 0);
    EXPECT_EQ(saved(four), 0);
}

TEST_F(LightingProgramTest, SaveRevertAndDefaultsReachTheServiceAndConfig)
{
    startOnLightingPage();
    auto savedStyle = [&] { return session.configFile().readInt("GROUP0", "LedStyle", -1); };

    // Save: the keyboard gets the lighting as committed and config.ini holds it.
    ASSERT_TRUE(chooseFromMenu(session, ProgramSession::colorControl(1), kEffects, 5, true));
    session.click(ProgramSession::colorControl(28).center());
    EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(5) }, { "color", 255 + kCommitFlag } }));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return savedStyle() == 5; })) << "LedStyle " << savedStyle();

    // An unsaved change, then revert answered with Cancel: the change stays (the brightness step
    // after it goes out with the changed effect).
    ASSERT_TRUE(chooseFromMenu(session, ProgramSession::colorControl(1), kEffects, 3, false));
    EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(3) }, { "color", 255 } }));
    session.click(ProgramSession::colorControl(29).center());
    ASSERT_TRUE(answerWarning(false));
    session.click(ProgramSession::colorControl(32).center());
    EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(3) }, { "color", 254 } }));

    // Revert answered with OK: back to the saved lighting.
    session.slowClick(ProgramSession::colorControl(29).center());
    ASSERT_TRUE(answerWarning(true));
    EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(5) }, { "color", 255 } }));
    EXPECT_EQ(savedStyle(), 5);

    // Defaults: the keyboard shows them at once, config.ini only after a save.
    ASSERT_TRUE(chooseFromMenu(session, ProgramSession::colorControl(1), kEffects, 7, true));
    session.click(ProgramSession::colorControl(30).center());
    EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(0) }, { "direction", 3 }, { "speed", 3 } }));
    EXPECT_EQ(savedStyle(), 5);
    session.slowClick(ProgramSession::colorControl(28).center());
    EXPECT_TRUE(serviceEffectIs(session, { { "mode", deviceModeOf(0) }, { "color", 255 + kCommitFlag } }));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return savedStyle() == 0; })) << "LedStyle " << savedStyle();
}

// A click on the colour bar's track picks the colour for the selected keys and keeps them selected.
constexpr const char* kUnsavedColor = "1234567"; // a LedColor no pick gives: shows that nothing was saved yet

TEST_F(LightingProgramTest, AClickOnTheColourBarTrackColoursTheSelectedKeys)
{
    session.seedConfigValue("GROUP0", "LedStyle", "9"); // per-key colours
    session.seedConfigValue("GROUP0", "LedColor", kUnsavedColor);
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect picker = ProgramSession::colorControl(23);
    const QRect bar = ProgramSession::colorControl(24);
    const QPoint save = ProgramSession::colorControl(28).center();
    session.click(ProgramSession::mainControl(12).center()); // the lighting page

    struct Case {
        const char* name;
        int key;
        int barY; // from the bar's top; the thumb rests at the bottom
    };
    for (const Case& c : { Case { "near the top", 16, 12 }, Case { "in the middle", 40, 70 } }) {
        SCOPED_TRACE(c.name);
        session.configFile().writeString("GROUP0", "LedColor", kUnsavedColor); // read back only after the next save
        session.click(ProgramSession::keyRect(c.key).center()); // selects the key
        session.click(QPoint(picker.center().x(), picker.bottom() - 2)); // colours it
        session.click(QPoint(bar.center().x(), bar.top() + c.barY)); // picks another colour from the same column
        session.click(save);

        std::string color;
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            color = session.configFile().readString("GROUP0", "LedColor", "");
            return color != kUnsavedColor;
        })) << "the lighting was never saved";
        EXPECT_EQ(session.configFile().readString("GROUP0", "KeyColor" + std::to_string(c.key + 1), ""), color)
            << "the selected key did not take the colour picked on the bar";
    }
    ASSERT_TRUE(session.running()) << session.programState();
}

// Keys selected in one profile are not painted in the next: a change of profile (here by its
// slot) shows the new profile's colours as they are and selects nothing, so a colour chosen
// afterwards paints no key until the user selects one there.
TEST_F(LightingProgramTest, AProfileChangeShowsTheNewProfilesKeyColoursAsTheyAreAndSelectsNothing)
{
    constexpr int kQ = 38, kW = 39;
    const std::string blue = std::to_string(0xFF0000); // the second profile's colour (0xBBGGRR)
    for (const char* group : { "GROUP0", "GROUP1" })
        session.seedConfigValue(group, "LedStyle", "9");
    session.seedConfigValue("GROUP1", "LedColor", blue);
    session.seedConfigValue("GROUP1", "KeyColor" + std::to_string(kW + 1), "255"); // red
    startOnLightingPage();

    session.click(ProgramSession::keyRect(kQ).center());
    session.xdotool("keydown ctrl");
    session.click(ProgramSession::keyRect(kW).center());
    session.xdotool("keyup ctrl");
    session.click(ProgramSession::mainControl(22).center()); // the second profile's slot
    // The keyboard shows the second profile's key colours: Q dark, W red.
    EXPECT_TRUE(serviceKeyColorsAre(session, { { kQ, 0 }, { kW, 0xFF0000 } }));

    // A preset chosen now paints nothing, and the saved profile keeps its colours.
    session.click(ProgramSession::colorControl(5 + 2).center()); // green
    session.click(ProgramSession::colorControl(28).center()); // save
    auto saved = [&](int key) {
        return session.configFile().readInt("GROUP1", "KeyColor" + std::to_string(key + 1), -1);
    };
    EXPECT_TRUE(ProgramSession::waitFor([&] {
        return session.configFile().readInt("GROUP1", "LedColor", -1) == 0x00FF00 && saved(kW) == 255;
    })) << "LedColor " << session.configFile().readInt("GROUP1", "LedColor", -1) << ", W " << saved(kW);
    EXPECT_EQ(saved(kQ), 0);
    EXPECT_TRUE(serviceKeyColorsAre(session, { { kQ, 0 }, { kW, 0xFF0000 } }));
}

} // namespace
} // namespace vexa
