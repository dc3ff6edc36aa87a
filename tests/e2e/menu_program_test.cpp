// SPDX-License-Identifier: GPL-3.0-or-later
// The pop-up menus of the real program, chosen from with real clicks: a quick click (press and
// release arriving together) and a slow one both choose the row and leave the program running.
#include "core/device/lighting_requests.h"
#include "support/program_session.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vexa {
namespace {

using test::ProgramSession;

enum class Click { Quick, Slow };

void clickWith(const ProgramSession& session, Click kind, QPoint point)
{
    if (kind == Click::Quick)
        session.click(point);
    else
        session.slowClick(point);
}

/// How many rows of a list show text (light pixels on the black background).
int rowsWithText(const QImage& list, int rowHeight)
{
    int rows = 0;
    for (int top = 0; top + rowHeight <= list.height(); top += rowHeight) {
        bool text = false;
        for (int y = top; y < top + rowHeight && !text; ++y) {
            for (int x = 0; x < list.width() && !text; ++x) {
                const QColor c = list.pixelColor(x, y);
                text = std::min({ c.red(), c.green(), c.blue() }) >= 150;
            }
        }
        rows += text ? 1 : 0;
    }
    return rows;
}

/// The point just below a control, where its pop-up opens.
QPoint below(const QRect& control)
{
    return QPoint(control.left(), control.bottom() + 1);
}

std::vector<MacroEvent> keyTaps(int taps)
{
    std::vector<MacroEvent> events;
    for (int i = 0; i < taps; ++i) {
        events.push_back({ 1, static_cast<uint32_t>(4 + i) });
        events.push_back({ 0, static_cast<uint32_t>(4 + i) });
    }
    return events;
}

TEST(MenuProgramTest, QuickAndSlowClicksChooseFromTheMacroNameMenuAndTheEffectMenu)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    // Each macro shows a different number of entries once it is chosen.
    const std::vector<std::pair<std::string, int>> macros { { "alpha", 1 }, { "bravo", 2 }, { "charlie", 3 } };
    for (const auto& [name, taps] : macros)
        session.seedMacro(name, keyTaps(taps));
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect nameButton = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 9);
    const QRect eventList = ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 2);
    const QRect entryRows(eventList.topLeft(), QSize(eventList.width(), 14 * 8));
    const int windows = session.visibleWindows();

    struct MacroCase {
        Click click;
        int row;
    };
    for (const MacroCase& c :
        { MacroCase { Click::Quick, 2 }, MacroCase { Click::Slow, 1 }, MacroCase { Click::Quick, 0 } }) {
        SCOPED_TRACE(
            std::string(c.click == Click::Quick ? "quick" : "slow") + " click on row " + std::to_string(c.row));
        session.click(nameButton.center());
        ASSERT_TRUE(ProgramSession::waitFor([&] { return session.visibleWindows() == windows + 1; }))
            << "the menu never showed";
        clickWith(session, c.click, below(nameButton) + QPoint(20, 1 + 14 * c.row + 7));
        ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.running() || session.visibleWindows() == windows; }))
            << "the menu stayed open";
        ASSERT_TRUE(session.running()) << session.programState();
        const int entries = 2 * macros[static_cast<size_t>(c.row)].second;
        EXPECT_TRUE(
            session.waitForScreen(entryRows, [&](const QImage& list) { return rowsWithText(list, 14) == entries; }))
            << "the chosen macro's " << entries << " entries never showed";
    }

    // The effect menu of the lighting page: the effect chosen reaches the keyboard.
    session.click(ProgramSession::mainControl(12).center());
    const QRect effectButton = ProgramSession::colorControl(1);
    const QImage menuPicture(QString::fromStdString(ProgramSession::programFolder() + "skins/menu_normal.png"));
    ASSERT_FALSE(menuPicture.isNull());
    const int itemHeight = menuPicture.height() / 10;
    const auto effectMode = [&] { return session.serviceEffectMode(); };

    for (const MacroCase& c :
        { MacroCase { Click::Quick, 3 }, MacroCase { Click::Slow, 5 }, MacroCase { Click::Quick, 1 } }) {
        SCOPED_TRACE(
            std::string(c.click == Click::Quick ? "quick" : "slow") + " click on effect " + std::to_string(c.row));
        session.click(effectButton.center());
        ASSERT_TRUE(ProgramSession::waitFor([&] { return session.visibleWindows() == windows + 1; }))
            << "the menu never showed";
        clickWith(session, c.click, below(effectButton) + QPoint(40, 1 + itemHeight * c.row + itemHeight / 2));
        ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.running() || session.visibleWindows() == windows; }))
            << "the menu stayed open";
        ASSERT_TRUE(session.running()) << session.programState();
        EXPECT_TRUE(ProgramSession::waitFor([&] { return effectMode() == deviceModeOf(c.row); }))
            << "the effect never reached the keyboard";
    }
}

// The menus are popups: Escape closes them without a choice, and a click outside only closes them
// (the click does not reach what lies below).
TEST(MenuProgramTest, EscapeOrAClickOutsideClosesAMenuWithoutAChoice)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("alpha", keyTaps(2));
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect nameButton = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 9);
    const QRect eventList = ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 2);
    const QRect lightingTab = ProgramSession::skinRect("skin_main.ini", "BUTTONPOS", 12);
    const QRect keysTab = ProgramSession::skinRect("skin_main.ini", "BUTTONPOS", 10);
    const QRect effectButton = ProgramSession::skinRect("skin_color.ini", "BUTTONPOS", 1);
    const int windows = session.visibleWindows();
    const auto menuOpens = [&](const QRect& button) {
        session.click(button.center());
        return ProgramSession::waitFor([&] { return session.visibleWindows() == windows + 1; });
    };
    const auto menuCloses
        = [&] { return ProgramSession::waitFor([&] { return session.visibleWindows() == windows; }); };
    const auto effectMode
        = [&] { return session.serviceState()[QStringLiteral("effect")][QStringLiteral("mode")].toInt(-1); };

    ASSERT_TRUE(menuOpens(nameButton)) << "the macro name menu never showed";
    session.xdotool("key Escape");
    ASSERT_TRUE(menuCloses()) << "Escape left the macro name menu open";
    ASSERT_TRUE(session.running()) << session.programState();
    EXPECT_EQ(rowsWithText(session.grab(QRect(eventList.topLeft(), QSize(eventList.width(), 14 * 8))), 14), 0)
        << "a macro was chosen";

    // The click on the lighting tab only closes the menu: the keys page stays, with its macro
    // name button, and the next click on the tab shows the lighting page.
    ASSERT_TRUE(menuOpens(nameButton)) << "the macro name menu never showed";
    session.click(lightingTab.center());
    ASSERT_TRUE(menuCloses()) << "the click outside left the macro name menu open";
    ASSERT_TRUE(menuOpens(nameButton)) << "the click outside switched the page";
    session.xdotool("key Escape");
    ASSERT_TRUE(menuCloses()) << "Escape left the macro name menu open";
    session.click(lightingTab.center());
    ASSERT_TRUE(menuOpens(effectButton)) << "the lighting tab never showed its page";
    const int modeBefore = effectMode();
    session.xdotool("key Escape");
    ASSERT_TRUE(menuCloses()) << "Escape left the effect menu open";
    EXPECT_EQ(effectMode(), modeBefore) << "Escape chose an effect";

    ASSERT_TRUE(menuOpens(effectButton)) << "the effect menu never showed";
    session.click(keysTab.center());
    ASSERT_TRUE(menuCloses()) << "the click outside left the effect menu open";
    EXPECT_TRUE(menuOpens(effectButton)) << "the click outside switched the page";
    ASSERT_TRUE(session.running()) << session.programState();
}

} // namespace
} // namespace vexa
