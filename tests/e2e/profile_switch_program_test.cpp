// SPDX-License-Identifier: GPL-3.0-or-later
// The three profiles through the whole program on a virtual display with a window manager that
// keeps the active-window property (openbox): slots chosen by real clicks, a profile bound to an
// application from the binding menu, the keyboard following the window in front, and the tray
// menu's entries chosen in a real tray (trayer). Judged by what the keyboard service holds, by
// config.ini and by the program's windows.
#include "core/config/ini_file.h"
#include "e2e/tray_desktop.h"
#include "e2e/two_profiles.h"
#include "support/program_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::ProgramSession;
using test::seedTwoProfiles;
using test::TrayDesktop;

/// The process id the running service wrote into its state file; 0 when there is none.
pid_t servicePid(const ProgramSession& session)
{
    QFile state(QString::fromStdString(session.runtimeFolder() + "VexaTapdeck/service-state"));
    if (!state.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("\"pid\":\\s*([0-9]+)")).match(QString::fromUtf8(state.readAll()));
    return match.hasMatch() ? static_cast<pid_t>(match.captured(1).toLong()) : 0;
}

std::string helperPath()
{
    return ProgramSession::programFolder() + "../tests/e2e/class_window";
}

TEST(ProfileSwitchProgramTest, TheKeyboardFollowsTheApplicationInFrontAndTheSlotsChosenByHand)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";

    ProgramSession session;
    seedTwoProfiles(session);
    // The tray stays off: this desktop has none, and the close must end the program.
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.xdotool("getactivewindow").empty(); }))
        << "the window manager keeps no active window";
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceEffectMode() >= 0; })) << session.serviceStatus().toStdString();
    const qint64 modeOfProfile1 = session.serviceEffectMode();
    EXPECT_TRUE(session.serviceMacroKeys().empty());

    const auto game = session.startOnDisplay(QString::fromStdString(helperPath()), { QStringLiteral("game-a"), QStringLiteral("VexaGame") });
    const auto tool = session.startOnDisplay(QString::fromStdString(helperPath()), { QStringLiteral("tool-b"), QStringLiteral("VexaTool") });
    const auto nameless = session.startOnDisplay(QString::fromStdString(helperPath()), { QStringLiteral("nameless-c") });
    ASSERT_TRUE(game->started() && tool->started() && nameless->started()) << helperPath();
    std::string gameId, toolId, namelessId;
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        gameId = session.xdotool("search --name '^game-a$'");
        toolId = session.xdotool("search --name '^tool-b$'");
        namelessId = session.xdotool("search --name '^nameless-c$'");
        return !gameId.empty() && !toolId.empty() && !namelessId.empty();
    })) << "the helper windows did not show";
    // A hand choice holds for the application that was in front before the configurator. The window
    // manager focuses the helpers as they map, in whatever order they come up, so bring the unbound
    // tool to the front on purpose: the choices below then hold for the tool, never for the game.
    session.xdotool("windowactivate --sync " + toolId);

    // Slot 2 by a real click: profile 2 on the keyboard and in config.ini.
    session.click(ProgramSession::mainControl(22).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { 16 }; }))
        << session.describe();
    const qint64 modeOfProfile2 = session.serviceEffectMode();
    EXPECT_NE(modeOfProfile1, modeOfProfile2);
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readInt("Setting", "Profile", -1) == 1; }));

    // Bind profile 2 to the game, picked from the applications that have windows now (in name order,
    // so the game comes first).
    session.click(ProgramSession::mainControl(24).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
    session.xdotool("key Down Return");
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        return session.configFile().readString("GROUP1", "App", "") == "VexaGame";
    })) << "App of GROUP1 is \"" << session.configFile().readString("GROUP1", "App", "") << "\"; "
        << session.describe();

    // Back to slot 1 by hand.
    session.click(ProgramSession::mainControl(21).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty(); })) << session.describe();
    EXPECT_EQ(session.serviceEffectMode(), modeOfProfile1);

    struct Step {
        const char* what;
        std::string window;
        bool profile2;
    };
    const Step steps[] = {
        { "the bound game brings profile 2", gameId, true },
        { "an unbound tool brings profile 1 back", toolId, false },
        { "the game again", gameId, true },
        { "a window without a class changes nothing", namelessId, true },
        { "the tool again", toolId, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        session.xdotool("windowactivate --sync " + step.window);
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            return session.serviceMacroKeys() == (step.profile2 ? std::vector<int> { 16 } : std::vector<int> {})
                && session.serviceEffectMode() == (step.profile2 ? modeOfProfile2 : modeOfProfile1);
        }, std::chrono::seconds(15))) << session.describe();
        EXPECT_TRUE(ProgramSession::waitFor(
            [&] { return session.configFile().readInt("Setting", "Profile", -1) == (step.profile2 ? 1 : 0); }));
    }

    // A slot chosen by hand while the tool is in front holds while the tool comes back; the game,
    // another application, ends the hold.
    session.click(ProgramSession::mainControl(22).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { 16 }; }));
    session.xdotool("windowactivate --sync " + toolId);
    // The binding menu opens only after the program has handled the tool's activation.
    session.click(ProgramSession::mainControl(24).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
    session.xdotool("key Escape");
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().empty(); }));
    EXPECT_EQ(session.serviceMacroKeys(), std::vector<int> { 16 }) << "the hand choice did not hold";
    EXPECT_EQ(session.configFile().readInt("Setting", "Profile", -1), 1);
    session.xdotool("windowactivate --sync " + gameId);
    session.xdotool("windowactivate --sync " + toolId);
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty(); })) << session.describe();

    // A typed name longer than the field is cut to its 49 units; "No application" clears it.
    session.click(ProgramSession::mainControl(23).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readInt("Setting", "Profile", -1) == 2; }));
    const std::string longName(60, 'x');
    session.click(ProgramSession::mainControl(24).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
    session.xdotool("key t");
    ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.xdotool("search --name '^Application$'").empty(); }))
        << "no name dialog; " << session.describe();
    session.typeIntoDialog(longName, "Return");
    EXPECT_TRUE(ProgramSession::waitFor(
        [&] { return session.configFile().readString("GROUP2", "App", "") == longName.substr(0, 49); }))
        << session.configFile().readString("GROUP2", "App", "");
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().empty(); }));
    session.click(ProgramSession::mainControl(24).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
    session.xdotool("key n");
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readString("GROUP2", "App", "?").empty(); }));
    EXPECT_EQ(session.configFile().readString("GROUP1", "App", ""), "VexaGame");

    // A switch while the service is down: config.ini takes the profile at once, and the service
    // started again gets it with its next connection.
    const pid_t service = servicePid(session);
    ASSERT_GT(service, 0);
    ::kill(service, SIGTERM);
    ASSERT_TRUE(ProgramSession::waitFor([&] { return ::kill(service, 0) != 0; }));
    session.xdotool("windowactivate --sync " + gameId);
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readInt("Setting", "Profile", -1) == 1; }));
    QProcess restart;
    restart.setProcessEnvironment(session.environment());
    restart.setProgram(QString::fromStdString(ProgramSession::programFolder() + "vexa-tapdeck-service"));
    ASSERT_TRUE(restart.startDetached());
    EXPECT_TRUE(ProgramSession::waitFor([&] {
        return session.serviceMacroKeys() == std::vector<int> { 16 } && session.serviceEffectMode() == modeOfProfile2;
    })) << session.describe();
    EXPECT_TRUE(session.running());
}

/// Starts the program, the two profiles seeded, with its icon in a tray.
void startInTray(ProgramSession& session, TrayDesktop& tray)
{
    seedTwoProfiles(session);
    tray.startProgram();
}

TEST(ProfileSwitchProgramTest, TheBindingMenuListsApplicationsOnlyAndABindingMovesBetweenProfilesWithAWord)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    ASSERT_FALSE(trayer.isEmpty()) << "trayer is not installed (scripts/install-deps.sh installs it)";

    ProgramSession session;
    seedTwoProfiles(session);
    session.seedConfigValue("Setting", "TrayEnabled", "0");
    // A panel with a tray, and windows of every kind no task bar shows, each named to come before
    // the game in the menu's name order: none of them may be offered as an application.
    const auto tray = session.startOnDisplay(trayer, { QStringLiteral("--edge"), QStringLiteral("bottom") });
    std::vector<std::unique_ptr<test::DisplayProcess>> windows;
    const char* const kinds[] = { "dock", "desktop", "splash", "toolbar", "utility", "notification", "skip-taskbar" };
    for (const char* kind : kinds) {
        const QString name = QStringLiteral("A-") + QString::fromLatin1(kind);
        windows.push_back(session.startOnDisplay(QString::fromStdString(helperPath()), { name, name, QString::fromLatin1(kind) }));
    }
    windows.push_back(session.startOnDisplay(
        QString::fromStdString(helperPath()), { QStringLiteral("game-a"), QStringLiteral("VexaGame") }));
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        return !session.xdotool("search --class '^trayer$'").empty() && !session.xdotool("search --name '^A-skip-taskbar$'").empty()
            && !session.xdotool("search --name '^game-a$'").empty();
    })) << "the panel or the test windows did not show";
    ASSERT_TRUE(session.start()) << session.describe();

    // Profile 1 takes the first application the menu offers: the game.
    auto bindFirstOffered = [&] {
        session.click(ProgramSession::mainControl(24).center());
        ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
        session.xdotool("key Down Return");
    };
    bindFirstOffered();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readString("GROUP0", "App", "") == "VexaGame"; }))
        << "the first application offered was \"" << session.configFile().readString("GROUP0", "App", "") << "\"; "
        << session.describe();

    // Profile 2 binds the game too: the binding moves, and a message says so.
    session.click(ProgramSession::mainControl(22).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readInt("Setting", "Profile", -1) == 1; }));
    bindFirstOffered();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readString("GROUP1", "App", "") == "VexaGame"; }))
        << session.describe();
    EXPECT_EQ(session.configFile().readString("GROUP0", "App", "?"), "") << "two profiles are bound to one application";
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no message about the move";
    session.xdotool("key Return"); // the message has the keyboard
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().empty(); })) << session.describe();
    // The game now brings profile 2, and the profile left without an application is the default one.
    session.click(ProgramSession::mainControl(21).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty(); }));
    session.xdotool("windowactivate --sync " + session.xdotool("search --name '^game-a$'"));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { 16 }; }))
        << session.describe();
}

TEST(ProfileSwitchProgramTest, TheTrayMenuSwitchesProfilesShowsTheHiddenWindowAndQuitsAsTheCloseDoes)
{
    if (const std::string missing = TrayDesktop::missingTools(); !missing.empty())
        GTEST_SKIP() << missing;

    ProgramSession session;
    TrayDesktop tray(session);
    ASSERT_NO_FATAL_FAILURE(startInTray(session, tray));
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty() && session.serviceEffectMode() >= 0; }));
    const qint64 modeOfProfile1 = session.serviceEffectMode();
    const size_t iconWindows = tray.iconWindows();
    auto openTrayMenu = [&] { return tray.openMenu(); };
    auto openMenu = [&] { return tray.shownMenu(); };
    auto menuClosed = [&] { return tray.menuClosed(); };
    ASSERT_TRUE(openTrayMenu()) << "no tray menu; " << session.describe();
    session.xdotool("key Escape");
    session.click(ProgramSession::mainControl(21).center()); // closes the menu if the key did not reach it
    ASSERT_TRUE(menuClosed());

    // The menu holds Profile 1, 2, 3, a separator, "Show window" and "Quit"; it has the keyboard
    // while it is open, so its entries are chosen by the arrow keys, as a user may.
    // "Profile 2": the keyboard and config.ini take profile 2.
    ASSERT_TRUE(openTrayMenu()) << "no tray menu; " << session.describe();
    session.xdotool("key --delay 100 Down Down Return");
    ASSERT_TRUE(menuClosed()) << "the menu did not take the keys; " << session.describe();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { 16 }; }))
        << session.describe();
    const qint64 modeOfProfile2 = session.serviceEffectMode();
    EXPECT_NE(modeOfProfile2, modeOfProfile1);
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readInt("Setting", "Profile", -1) == 1; }));

    // An unsaved change in profile 2: Starlight (LedStyle 5) chosen from the effect menu is only previewed.
    session.click(ProgramSession::mainControl(12).center());
    session.click(ProgramSession::colorControl(1).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == iconWindows + 1; }))
        << "no effect menu; " << session.describe();
    const QRect effectMenu = openMenu();
    ASSERT_FALSE(effectMenu.isEmpty()) << session.describe();
    session.click(QPoint(effectMenu.center().x(), effectMenu.top() + 5 * effectMenu.height() / 10 + effectMenu.height() / 20));
    ASSERT_TRUE(menuClosed());
    EXPECT_EQ(session.configFile().readInt("GROUP1", "LedStyle", -1), 6);

    // Closing only hides the window: the program runs on in the tray, and "Show window" brings it back.
    ASSERT_TRUE(session.requestClose());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.visibleWindows() == static_cast<int>(iconWindows); }))
        << session.describe();
    EXPECT_TRUE(session.running());
    ASSERT_TRUE(openTrayMenu()) << "no tray menu after the close; " << session.describe();
    session.xdotool("key --delay 100 Up Up Return");
    EXPECT_TRUE(ProgramSession::waitFor(
        [&] { return session.visibleWindows() == static_cast<int>(iconWindows) + 1 && session.dialogs().size() == iconWindows; }))
        << "the window did not come back; " << session.describe();

    // "Quit" ends the program as the desktop's close does: the pending change is saved.
    ASSERT_TRUE(openTrayMenu()) << "no tray menu; " << session.describe();
    session.xdotool("key --delay 100 Up Return");
    ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.running(); })) << session.describe();
    EXPECT_EQ(session.configFile().readInt("GROUP1", "LedStyle", -1), 5);
    EXPECT_EQ(session.configFile().readInt("Setting", "Profile", -1), 1);
    EXPECT_EQ(session.configFile().readInt("GROUP0", "LedStyle", -1), 4);
}

/// The windows the window manager manages, bottom to top.
std::vector<unsigned long> stackingOrder(const ProgramSession& session)
{
    const std::string stacking = test::outputOnDisplay(session.display(), "xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> order;
    for (size_t at = stacking.find("0x"); at != std::string::npos; at = stacking.find("0x", at + 2))
        order.push_back(std::stoul(stacking.substr(at), nullptr, 16));
    return order;
}

/// Whether the main window has the focus and lies above the window `other` (docks such as the
/// tray stay above both).
bool inFront(const ProgramSession& session, const std::string& other)
{
    const std::string active = session.xdotool("getactivewindow");
    if (active.substr(0, active.find('\n')) != session.windowId())
        return false;
    const std::vector<unsigned long> order = stackingOrder(session);
    const auto ours = std::find(order.begin(), order.end(), std::stoul(session.windowId()));
    const auto theirs = std::find(order.begin(), order.end(), std::stoul(other));
    return ours != order.end() && theirs != order.end() && ours > theirs;
}

TEST(ProfileSwitchProgramTest, ASecondStartBringsTheWindowBackFromTheTrayFromBehindAnotherApplicationAndMinimised)
{
    if (const std::string missing = TrayDesktop::missingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    const QString xcalc = QStandardPaths::findExecutable(QStringLiteral("xcalc"));
    ASSERT_FALSE(xcalc.isEmpty()) << "xcalc (x11-apps) is not installed";

    ProgramSession session;
    TrayDesktop tray(session);
    ASSERT_NO_FATAL_FAILURE(tray.startProgram());
    const int iconWindows = static_cast<int>(tray.iconWindows());
    const auto calculator = session.startOnDisplay(xcalc, {});
    std::string calculatorId;
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        calculatorId = session.xdotool("search --onlyvisible --class '^XCalc$'");
        return !calculatorId.empty();
    })) << "xcalc shows no window";
    calculatorId = calculatorId.substr(0, calculatorId.find('\n'));

    struct Case {
        const char* where;
        std::function<bool()> putAway; // true once the window is out of the user's sight
    };
    const Case cases[] = {
        { "hidden in the tray",
            [&] {
                return session.requestClose()
                    && ProgramSession::waitFor([&] { return session.visibleWindows() == iconWindows; });
            } },
        { "behind another application",
            [&] {
                session.xdotool("windowactivate --sync " + calculatorId);
                return ProgramSession::waitFor([&] { return !inFront(session, calculatorId); });
            } },
        { "minimised",
            [&] {
                session.xdotool("windowminimize --sync " + session.windowId());
                return ProgramSession::waitFor([&] { return session.visibleWindows() == iconWindows; });
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(c.putAway()) << session.describe();
        EXPECT_EQ(session.startAgain(), 0);
        EXPECT_TRUE(ProgramSession::waitFor([&] { return inFront(session, calculatorId); })) << session.describe();
        EXPECT_TRUE(session.running());
    }
    // A second start with the window in front changes nothing.
    EXPECT_EQ(session.startAgain(), 0);
    EXPECT_TRUE(inFront(session, calculatorId));
}

TEST(ProfileSwitchProgramTest, TheProfileRowAndTheTrayProfilesAreLockedWhileAMacroIsRecorded)
{
    if (const std::string missing = TrayDesktop::missingTools(); !missing.empty())
        GTEST_SKIP() << missing;

    ProgramSession session;
    TrayDesktop tray(session);
    ASSERT_NO_FATAL_FAILURE(startInTray(session, tray));
    const size_t iconWindows = tray.iconWindows();
    const auto profile2Current = [&] {
        return session.serviceMacroKeys() == std::vector<int> { 16 }
            && session.configFile().readInt("Setting", "Profile", -1) == 1;
    };
    session.click(ProgramSession::mainControl(22).center());
    ASSERT_TRUE(ProgramSession::waitFor(profile2Current)) << session.describe();

    // Recording "demo": the keyboard service lets go of the keyboard once it has begun.
    const QRect nameList = ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 1);
    const QPoint record = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 15).center();
    const auto attached = [&](bool expected) {
        const QString field = expected ? QStringLiteral("\"attached\":true") : QStringLiteral("\"attached\":false");
        return ProgramSession::waitFor([&] { return session.serviceStatus().contains(field); });
    };
    session.click(QPoint(nameList.left() + 20, nameList.top() + 7));
    session.click(record);
    ASSERT_TRUE(attached(false)) << session.describe();

    // Slot 1 and the application field do nothing while the recording runs.
    session.click(ProgramSession::mainControl(21).center());
    session.slowClick(ProgramSession::mainControl(21).center());
    session.click(ProgramSession::mainControl(24).center());
    EXPECT_FALSE(ProgramSession::waitFor([&] { return session.dialogs().size() > iconWindows; }, std::chrono::seconds(2)))
        << "the application field opened its menu during the recording";
    // In the tray's menu the profiles cannot be chosen: the first entry the keys reach is "Show window".
    ASSERT_TRUE(tray.openMenu()) << "no tray menu; " << session.describe();
    session.xdotool("key --delay 100 Down Return");
    ASSERT_TRUE(tray.menuClosed()) << session.describe();
    EXPECT_TRUE(session.running());

    session.click(record);
    ASSERT_TRUE(attached(true)) << session.describe();
    EXPECT_TRUE(profile2Current()) << "the profile changed during the recording; " << session.describe();

    // Once the recording has stopped, the tray's first entry is "Profile 1" again.
    ASSERT_TRUE(tray.openMenu()) << "no tray menu; " << session.describe();
    session.xdotool("key --delay 100 Down Return");
    ASSERT_TRUE(tray.menuClosed()) << session.describe();
    EXPECT_TRUE(ProgramSession::waitFor([&] {
        return session.serviceMacroKeys().empty() && session.configFile().readInt("Setting", "Profile", -1) == 0;
    })) << session.describe();
}

} // namespace
} // namespace vexa
