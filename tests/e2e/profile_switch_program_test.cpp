// The three profiles through the whole program on a virtual display with a window manager that
// keeps the active-window property (openbox): slots chosen by real clicks, a profile bound to an
// application from the binding menu, the keyboard following the window in front, and the tray
// menu's entries chosen in a real tray (trayer). Judged by what the keyboard service holds, by
// config.ini and by the program's windows.
#include "core/config/ini_file.h"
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
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::ProgramSession;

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

/// Profile 1: effect 4 and no macro keys. Profile 2: effect 6 and key 17 plays "demo".
void seedTwoProfiles(ProgramSession& session)
{
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    session.seedConfigValue("GROUP0", "LedStyle", "4");
    session.seedConfigValue("GROUP1", "LedStyle", "6");
    session.seedConfigValue("GROUP1", "ButtonFunc17", "17");
    session.seedConfigValue("GROUP1", "MacroName17", "demo");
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
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().ReadInt("Setting", "Profile", -1) == 1; }));

    // Bind profile 2 to the game, picked from the applications that have windows now (in name order,
    // so the game comes first).
    session.click(ProgramSession::mainControl(24).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
    session.xdotool("key Down Return");
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        return session.configFile().ReadString("GROUP1", "App", "") == "VexaGame";
    })) << "App of GROUP1 is \"" << session.configFile().ReadString("GROUP1", "App", "") << "\"; "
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
            [&] { return session.configFile().ReadInt("Setting", "Profile", -1) == (step.profile2 ? 1 : 0); }));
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
    EXPECT_EQ(session.configFile().ReadInt("Setting", "Profile", -1), 1);
    session.xdotool("windowactivate --sync " + gameId);
    session.xdotool("windowactivate --sync " + toolId);
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty(); })) << session.describe();

    // A typed name longer than the field is cut to its 49 units; "No application" clears it.
    session.click(ProgramSession::mainControl(23).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.configFile().ReadInt("Setting", "Profile", -1) == 2; }));
    const std::string longName(60, 'x');
    session.click(ProgramSession::mainControl(24).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
    session.xdotool("key t");
    ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.xdotool("search --name '^Application$'").empty(); }))
        << "no name dialog; " << session.describe();
    session.typeIntoDialog(longName, "Return");
    EXPECT_TRUE(ProgramSession::waitFor(
        [&] { return session.configFile().ReadString("GROUP2", "App", "") == longName.substr(0, 49); }))
        << session.configFile().ReadString("GROUP2", "App", "");
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().empty(); }));
    session.click(ProgramSession::mainControl(24).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
    session.xdotool("key n");
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().ReadString("GROUP2", "App", "?").empty(); }));
    EXPECT_EQ(session.configFile().ReadString("GROUP1", "App", ""), "VexaGame");

    // A switch while the service is down: config.ini takes the profile at once, and the service
    // started again gets it with its next connection.
    const pid_t service = servicePid(session);
    ASSERT_GT(service, 0);
    ::kill(service, SIGTERM);
    ASSERT_TRUE(ProgramSession::waitFor([&] { return ::kill(service, 0) != 0; }));
    session.xdotool("windowactivate --sync " + gameId);
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().ReadInt("Setting", "Profile", -1) == 1; }));
    QProcess restart;
    restart.setProcessEnvironment(session.environment());
    restart.setProgram(QString::fromStdString(ProgramSession::programFolder() + "vexa-tapdeck-service"));
    ASSERT_TRUE(restart.startDetached());
    EXPECT_TRUE(ProgramSession::waitFor([&] {
        return session.serviceMacroKeys() == std::vector<int> { 16 } && session.serviceEffectMode() == modeOfProfile2;
    })) << session.describe();
    EXPECT_TRUE(session.running());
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
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.configFile().ReadString("GROUP0", "App", "") == "VexaGame"; }))
        << "the first application offered was \"" << session.configFile().ReadString("GROUP0", "App", "") << "\"; "
        << session.describe();

    // Profile 2 binds the game too: the binding moves, and a message says so.
    session.click(ProgramSession::mainControl(22).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.configFile().ReadInt("Setting", "Profile", -1) == 1; }));
    bindFirstOffered();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.configFile().ReadString("GROUP1", "App", "") == "VexaGame"; }))
        << session.describe();
    EXPECT_EQ(session.configFile().ReadString("GROUP0", "App", "?"), "") << "two profiles are bound to one application";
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
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty())
        GTEST_SKIP() << "trayer is not installed: this display can show no system tray";

    ProgramSession session;
    seedTwoProfiles(session);
    session.seedConfigValue("Setting", "TrayEnabled", "1");
    const auto tray = session.startOnDisplay(trayer,
        { QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("32"),
            QStringLiteral("--heighttype"), QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32") });
    ASSERT_TRUE(tray->started());
    std::string trayWindow;
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        trayWindow = session.xdotool("search --class '^trayer$'");
        return !trayWindow.empty();
    })) << "trayer shows no window";
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty() && session.serviceEffectMode() >= 0; }));
    const qint64 modeOfProfile1 = session.serviceEffectMode();

    // The icon fills the tray's 32 x 32 panel at the screen's bottom-right corner, clear of the window.
    int screenWidth = 0, screenHeight = 0;
    ASSERT_EQ(std::sscanf(session.xdotool("getdisplaygeometry").c_str(), "%d %d", &screenWidth, &screenHeight), 2);
    const std::string iconPoint = std::to_string(screenWidth - 16) + " " + std::to_string(screenHeight - 16);
    // The icon is embedded a moment after the window shows: wait until its red mark is there.
    const QRect iconRect = QRect(screenWidth - 32, screenHeight - 32, 32, 32).translated(-session.windowOrigin());
    ASSERT_TRUE(session.waitForScreen(iconRect, [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 110)
                    return true;
            }
        return false;
    })) << "no tray icon; " << session.describe();
    // The icon is a window of the program too: menus are counted on top of it.
    const std::vector<QRect> iconRects = session.dialogs();
    const size_t iconWindows = iconRects.size();
    auto openTrayMenu = [&] {
        session.xdotool("mousemove --sync " + iconPoint + " click 3");
        return ProgramSession::waitFor(
            [&] { return session.dialogs().size() == iconWindows + 1; }, std::chrono::seconds(10));
    };
    // The one window of the program that is neither the main window nor the icon's.
    auto openMenu = [&] {
        for (const QRect& rect : session.dialogs())
            if (std::find(iconRects.begin(), iconRects.end(), rect) == iconRects.end())
                return rect;
        return QRect();
    };
    auto menuClosed = [&] { return ProgramSession::waitFor([&] { return session.dialogs().size() == iconWindows; }); };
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
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().ReadInt("Setting", "Profile", -1) == 1; }));

    // An unsaved change in profile 2: Starlight (LedStyle 5) chosen from the effect menu is only previewed.
    session.click(ProgramSession::mainControl(12).center());
    session.click(ProgramSession::colorControl(1).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == iconWindows + 1; }))
        << "no effect menu; " << session.describe();
    const QRect effectMenu = openMenu();
    ASSERT_FALSE(effectMenu.isEmpty()) << session.describe();
    session.click(QPoint(effectMenu.center().x(), effectMenu.top() + 5 * effectMenu.height() / 10 + effectMenu.height() / 20));
    ASSERT_TRUE(menuClosed());
    EXPECT_EQ(session.configFile().ReadInt("GROUP1", "LedStyle", -1), 6);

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
    EXPECT_EQ(session.configFile().ReadInt("GROUP1", "LedStyle", -1), 5);
    EXPECT_EQ(session.configFile().ReadInt("Setting", "Profile", -1), 1);
    EXPECT_EQ(session.configFile().ReadInt("GROUP0", "LedStyle", -1), 4);
}

} // namespace
} // namespace vexa
