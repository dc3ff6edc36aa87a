// The keyboard follows the application in front on the three Wayland desktop families, each on a
// headless compositor of its own: sway (wlroots), KWin (KDE Plasma) and GNOME Shell with the
// program's extension. The program's window runs natively on the compositor; two windows of
// known applications are brought to the front by the compositor's own means, and the judge is
// what the keyboard service holds. A compositor that cannot start here fails its test with the
// reason.
#include "core/device/lighting_requests.h"
#include "e2e/native_wayland.h"
#include "e2e/two_profiles.h"
#include "support/headless_compositor.h"
#include "support/program_session.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::HeadlessCompositor;
using test::ProgramSession;
using test::seedTwoProfiles;

// Profile 1: effect 4, no macro keys. Profile 2 (the game): effect 6, key 17 plays "demo".
// Profile 3 (the tool, bound by the X11 class its desktop file names): effect 8, no macro keys.
constexpr const char* kGame = "org.example.Game";
constexpr const char* kTool = "org.example.Tool";
constexpr const char* kToolX11Class = "VexaToolX11";

std::string windowProgram()
{
    return ProgramSession::programFolder() + "../tests/e2e/named_window";
}

void seedProfiles(ProgramSession& session)
{
    seedTwoProfiles(session, kGame);
    session.seedConfigValue("GROUP2", "LedStyle", "8");
    session.seedConfigValue("GROUP2", "App", kToolX11Class);
}

/// The tool's desktop file says which X11 class its windows have on X11: a binding made there
/// finds its native Wayland window too.
void installToolDesktopFile(const HeadlessCompositor& compositor)
{
    for (const auto& [name, value] : compositor.clientEnvironment()) {
        if (name != QStringLiteral("XDG_DATA_HOME"))
            continue;
        QDir().mkpath(value + QStringLiteral("/applications"));
        test::writeFile(
            (value + QStringLiteral("/applications/") + QString::fromLatin1(kTool) + QStringLiteral(".desktop"))
                .toStdString(),
            std::string("[Desktop Entry]\nType=Application\nName=Tool\nExec=") + windowProgram() + " " + kTool
                + " tool-b\nStartupWMClass=" + kToolX11Class + "\n");
    }
}

ProgramSession::Options nativeWithDesktopLog(const HeadlessCompositor& compositor)
{
    ProgramSession::Options options = test::nativeOn(compositor);
    // What the program hears from the desktop goes into its output, shown when a step fails.
    options.environment.emplace_back(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vexa.desktop.debug=true"));
    return options;
}

struct Step {
    const char* what;
    const char* front; // the application brought to the front
    int profile; // the profile the keyboard must hold then
};

/// Brings each step's application to the front with `activate` and waits until the keyboard
/// service holds its profile.
void followSteps(ProgramSession& session, const std::function<void(const char*)>& activate)
{
    const Step steps[] = {
        { "the bound game brings profile 2", kGame, 1 },
        { "the tool, bound by its X11 class, brings profile 3", kTool, 2 },
        { "the game again", kGame, 1 },
        { "the tool again", kTool, 2 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        activate(step.front);
        QElapsedTimer sinceActivation;
        sinceActivation.start();
        const std::vector<int> keys = step.profile == 1 ? std::vector<int> { 16 } : std::vector<int> {};
        const qint64 mode = deviceModeOf(step.profile == 1 ? 6 : 8);
        ASSERT_TRUE(ProgramSession::waitFor(
            [&] {
                if (session.serviceMacroKeys() == keys && session.serviceEffectMode() == mode)
                    return true;
                // A test window that maps late may take the focus after the activation (GNOME
                // Shell gives it to a new window): the step's application comes to the front again.
                if (sinceActivation.elapsed() > 3000) {
                    activate(step.front);
                    sinceActivation.restart();
                }
                return false;
            },
            std::chrono::seconds(20)))
            << "the keyboard holds effect " << session.serviceEffectMode() << ", config.ini profile "
            << session.configFile().readInt("Setting", "Profile", -1) << "; " << session.programState();
        EXPECT_TRUE(ProgramSession::waitFor(
            [&] { return session.configFile().readInt("Setting", "Profile", -1) == step.profile; }));
    }
}

/// Starts the two applications and waits until `listed` finds both.
void startApplications(HeadlessCompositor& compositor, const std::function<bool()>& listed)
{
    compositor.startClient(
        QString::fromStdString(windowProgram()), { QString::fromLatin1(kGame), QStringLiteral("game-a") });
    compositor.startClient(
        QString::fromStdString(windowProgram()), { QString::fromLatin1(kTool), QStringLiteral("tool-b") });
    ASSERT_TRUE(ProgramSession::waitFor(listed, std::chrono::seconds(30))) << "the test windows did not show";
}

TEST(WaylandFocusProgramTest, OnSwayTheKeyboardFollowsTheNativeWaylandApplicationInFront)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway);
    ASSERT_TRUE(sway.start()) << "sway cannot run here: " << sway.why();
    installToolDesktopFile(sway);
    ProgramSession session(nativeWithDesktopLog(sway));
    seedProfiles(session);
    ASSERT_TRUE(session.start()) << session.describe();
    startApplications(sway, [&] {
        const std::string tree = sway.swaymsg("-t get_tree");
        return tree.find(kGame) != std::string::npos && tree.find(kTool) != std::string::npos;
    });
    followSteps(session, [&](const char* appId) { sway.swaymsg(std::string("'[app_id=\"") + appId + "\"] focus'"); });
    // The program's own window in front changes nothing.
    sway.swaymsg("'[app_id=\"com.orvane.VexaConfig\"] focus'");
    sway.swaymsg("'[app_id=\"" + std::string(kGame) + "\"] focus'");
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { 16 }; }));
    EXPECT_TRUE(session.running());
    std::printf("[ sway ] started in %lld ms\n", static_cast<long long>(sway.startTime().count()));
}

/// KWin driven through its own scripting, as its tools do: each one-shot script is loaded, run
/// and unloaded over D-Bus, and says what it did in KWin's output.
class KWinScripts {
public:
    KWinScripts(HeadlessCompositor& kwin, std::string folder)
        : m_kwin(kwin)
        , m_folder(std::move(folder))
    {
    }

    void run(const std::string& body)
    {
        const std::string file = m_folder + "kwin-test-" + std::to_string(++m_scripts) + ".js";
        test::writeFile(file, body);
        const std::string name = "vexa-test-" + std::to_string(m_scripts);
        const std::string id = call("/Scripting", "org.kde.kwin.Scripting.loadScript '" + file + "' '" + name + "'");
        const size_t digits = id.find_first_of("0123456789");
        const std::string scriptId = std::to_string(digits == std::string::npos ? -1 : std::atoi(id.c_str() + digits));
        // KWin 6 keeps a loaded script at /Scripting/Script<id>, KWin 5 at /<id>.
        for (const std::string& path : { "/Scripting/Script" + scriptId, "/" + scriptId })
            call(path, "org.kde.kwin.Script.run");
        call("/Scripting", "org.kde.kwin.Scripting.unloadScript '" + name + "'");
    }

    /// Brings the first window of `appId` to the front, as a click on it would.
    void activate(const char* appId)
    {
        const std::string marker = "activated " + std::string(appId) + " " + std::to_string(m_scripts + 1);
        run("for (const w of " + windows() + ") if (String(w.desktopFileName) === '" + appId
            + "') { if (workspace.activeWindow !== undefined) workspace.activeWindow = w; else "
              "workspace.activeClient = w; print('"
            + marker + "'); }");
        ASSERT_TRUE(ProgramSession::waitFor([&] { return m_kwin.hasPrinted(marker); }))
            << "KWin did not activate " << appId;
    }

    /// Whether KWin lists windows of both test applications.
    bool listsBoth()
    {
        const std::string marker = "listed " + std::to_string(m_scripts + 1);
        run("const names = " + windows() + ".map(w => String(w.desktopFileName)); if (names.includes('" + kGame
            + "') && names.includes('" + kTool + "')) print('" + marker + "');");
        return ProgramSession::waitFor([&] { return m_kwin.hasPrinted(marker); }, std::chrono::seconds(2));
    }

    /// Whether KWin holds the program's focus script now.
    bool focusScriptLoaded() const
    {
        return call("/Scripting", "org.kde.kwin.Scripting.isScriptLoaded vexa-config-focus").find("true")
            != std::string::npos;
    }

    /// The scripts KWin holds now: the objects it keeps for them, /<id> (KWin 5) or
    /// /Scripting/Script<id> (KWin 6).
    int loadedScripts() const
    {
        static const std::regex script(R"(^\s*node (Script)?[0-9]+ \{)");
        int count = 0;
        for (const char* path : { "/", "/Scripting" }) {
            std::istringstream nodes(
                m_kwin.run(std::string("gdbus introspect --session --dest org.kde.KWin --object-path ") + path));
            for (std::string line; std::getline(nodes, line);)
                count += std::regex_search(line, script) ? 1 : 0;
        }
        return count;
    }

private:
    static std::string windows() { return "(workspace.windowList ? workspace.windowList() : workspace.clientList())"; }
    std::string call(const std::string& path, const std::string& method) const
    {
        return m_kwin.run(
            "gdbus call --session --dest org.kde.KWin --object-path " + path + " --method " + method + " 2>&1");
    }

    HeadlessCompositor& m_kwin;
    std::string m_folder;
    int m_scripts = 0;
};

TEST(WaylandFocusProgramTest, OnKWinTheKeyboardFollowsTheNativeWaylandApplicationInFront)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor kwin(HeadlessCompositor::Kind::KWin);
    ASSERT_TRUE(kwin.start()) << "KWin cannot run here: " << kwin.why();
    installToolDesktopFile(kwin);
    ProgramSession session(nativeWithDesktopLog(kwin));
    seedProfiles(session);
    ASSERT_TRUE(session.start()) << session.describe();
    KWinScripts scripts(kwin, session.dataFolder());
    startApplications(kwin, [&] { return scripts.listsBoth(); });
    followSteps(session, [&](const char* appId) { scripts.activate(appId); });
    EXPECT_TRUE(session.running());
    std::printf("[ kwin ] started in %lld ms\n", static_cast<long long>(kwin.startTime().count()));
}

/// The program's window on the session's X display (as under XWayland), following the windows of
/// `compositor` through its session bus: the window outlives the compositor, whose native
/// clients end with it.
ProgramSession::Options besideOn(const HeadlessCompositor& compositor)
{
    ProgramSession::Options options;
    options.environment = compositor.clientEnvironment();
    options.environment.emplace_back(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vexa.desktop.debug=true"));
    return options;
}

TEST(WaylandFocusProgramTest, OnKWinTheProfileFollowsAgainOnceARestartedKWinIsBackOnTheBus)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor kwin(HeadlessCompositor::Kind::KWin);
    ASSERT_TRUE(kwin.start()) << "KWin cannot run here: " << kwin.why();
    installToolDesktopFile(kwin);
    ProgramSession session(besideOn(kwin));
    seedProfiles(session);
    ASSERT_TRUE(session.start()) << session.describe();
    KWinScripts scripts(kwin, session.dataFolder());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return scripts.focusScriptLoaded(); })) << session.programState();
    startApplications(kwin, [&] { return scripts.listsBoth(); });
    followSteps(session, [&](const char* appId) { scripts.activate(appId); });

    ASSERT_TRUE(kwin.restart()) << "KWin did not come back: " << kwin.why();
    EXPECT_TRUE(ProgramSession::waitFor([&] { return scripts.focusScriptLoaded(); }))
        << "the program did not load its script into the new KWin; " << session.programState();
    EXPECT_EQ(scripts.loadedScripts(), 1);
    startApplications(kwin, [&] { return scripts.listsBoth(); });
    followSteps(session, [&](const char* appId) { scripts.activate(appId); });
    EXPECT_TRUE(session.running());
}

TEST(WaylandFocusProgramTest, OnKWinTheScriptLeavesWithTheProgramAndACopyLeftByAKilledOneIsReplacedAtTheNextStart)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor kwin(HeadlessCompositor::Kind::KWin);
    ASSERT_TRUE(kwin.start()) << "KWin cannot run here: " << kwin.why();
    installToolDesktopFile(kwin);
    test::TempDir scriptFolder;
    KWinScripts scripts(kwin, scriptFolder.folder());
    {
        SCOPED_TRACE("a program that ends takes its script along");
        ProgramSession session(besideOn(kwin));
        ASSERT_TRUE(session.start()) << session.describe();
        ASSERT_TRUE(ProgramSession::waitFor([&] { return scripts.focusScriptLoaded(); })) << session.programState();
        ASSERT_TRUE(session.requestClose());
        ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.running(); })) << session.programState();
        EXPECT_FALSE(scripts.focusScriptLoaded());
        EXPECT_EQ(scripts.loadedScripts(), 0);
    }
    SCOPED_TRACE("a program killed leaves its script; the next start replaces it and follows");
    ProgramSession session(besideOn(kwin));
    seedProfiles(session);
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return scripts.focusScriptLoaded(); })) << session.programState();
    const std::string pid = session.xdotool("getwindowpid " + session.windowId());
    ASSERT_EQ(::kill(static_cast<pid_t>(std::atol(pid.c_str())), SIGKILL), 0) << "no process " << pid;
    ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.running(); }));
    ASSERT_TRUE(scripts.focusScriptLoaded()) << "KWin dropped the killed program's script on its own";
    ASSERT_TRUE(session.start()) << session.describe();
    startApplications(kwin, [&] { return scripts.listsBoth(); });
    followSteps(session, [&](const char* appId) { scripts.activate(appId); });
    EXPECT_EQ(scripts.loadedScripts(), 1) << "the killed program's script is still there";
}

/// The program's GNOME Shell extension for GNOME 43 and 44, and the test's own that activates
/// windows on request (GNOME Shell lets no other program do that).
std::string focusExtension()
{
    return std::string(VEXA_SOURCE_DIR) + "/extensions/gnome-shell/vexa-focus@orvane.com";
}
std::string activatingExtension()
{
    return std::string(VEXA_SOURCE_DIR) + "/tests/e2e/gnome/vexa-test-activate@tests.orvane.com";
}

/// Brings windows to the front through the test's extension, and asks GNOME Shell about the
/// program's extension.
class GnomeWindows {
public:
    explicit GnomeWindows(HeadlessCompositor& gnome)
        : m_gnome(gnome)
    {
    }
    bool listsBoth() const
    {
        const std::string windows = m_gnome.run(kCall + "Windows");
        return windows.find(kGame) != std::string::npos && windows.find(kTool) != std::string::npos;
    }
    void activate(const char* appId) { m_gnome.run(kCall + "Activate '" + appId + "'"); }
    /// The state GNOME Shell gives the program's extension (1: running), -1 when it knows none.
    int extensionState() const
    {
        const std::string info
            = m_gnome.run("gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell "
                          "--method org.gnome.Shell.Extensions.GetExtensionInfo vexa-focus@orvane.com");
        static const std::regex state(R"('state': <([0-9.]+)>)");
        std::smatch match;
        return std::regex_search(info, match, state) ? static_cast<int>(std::stod(match[1].str())) : -1;
    }

private:
    inline static const std::string kCall = "gdbus call --session --dest com.orvane.VexaConfig.Test --object-path "
                                            "/com/orvane/VexaConfig/Test --method com.orvane.VexaConfig.Test.";
    HeadlessCompositor& m_gnome;
};

TEST(WaylandFocusProgramTest, OnGnomeShellTheKeyboardFollowsTheApplicationInFrontThroughTheExtension)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor::Options options;
    options.gnomeExtensions = { focusExtension(), activatingExtension() };
    HeadlessCompositor gnome(HeadlessCompositor::Kind::GnomeShell, options);
    ASSERT_TRUE(gnome.start()) << "GNOME Shell cannot run here: " << gnome.why();
    installToolDesktopFile(gnome);
    ProgramSession session(nativeWithDesktopLog(gnome));
    seedProfiles(session);
    ASSERT_TRUE(session.start()) << session.describe();
    GnomeWindows windows(gnome);
    startApplications(gnome, [&] { return windows.listsBoth(); });
    followSteps(session, [&](const char* appId) { windows.activate(appId); });
    EXPECT_TRUE(session.running());
    std::printf("[ gnome-shell ] started in %lld ms\n", static_cast<long long>(gnome.startTime().count()));
}

// GNOME Shell offers its clients no virtual input: in the tests below the program's window shows
// on the session's X display (as under XWayland), where xdotool gives the clicks and keys, and
// follows the shell's windows through the shell's session bus.

/// Opens the binding field's menu and chooses its first entry with the keys.
void chooseFirstBindingEntry(const ProgramSession& session)
{
    session.click(ProgramSession::mainControl(24).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << "no binding menu";
    session.xdotool("key --delay 100 Down Return");
}

TEST(WaylandFocusProgramTest, OnGnomeShellTheMenuTurnsOnTheExtensionWhenItIsInstalledButOffAndTheProfileFollows)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor::Options options;
    options.gnomeExtensions = { activatingExtension() };
    options.gnomeDisabledExtensions = { focusExtension() };
    HeadlessCompositor gnome(HeadlessCompositor::Kind::GnomeShell, options);
    ASSERT_TRUE(gnome.start()) << "GNOME Shell cannot run here: " << gnome.why();
    installToolDesktopFile(gnome);
    GnomeWindows windows(gnome);
    ASSERT_NE(windows.extensionState(), 1) << "the extension runs before the user turned it on";
    ASSERT_NE(windows.extensionState(), -1) << "GNOME Shell does not know the installed extension";
    ProgramSession session(besideOn(gnome));
    seedProfiles(session);
    ASSERT_TRUE(session.start()) << session.describe();
    startApplications(gnome, [&] { return windows.listsBoth(); });

    // The menu's first entry turns the extension on; no message comes up.
    chooseFirstBindingEntry(session);
    EXPECT_TRUE(ProgramSession::waitFor([&] { return windows.extensionState() == 1; }))
        << "the extension is in state " << windows.extensionState() << "; " << session.describe();
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().empty(); }))
        << "a message came up: " << session.describe();
    followSteps(session, [&](const char* appId) { windows.activate(appId); });
    EXPECT_TRUE(session.running());
}

TEST(WaylandFocusProgramTest, OnGnomeShellTheMenuSaysPlainlyThatAnExtensionInstalledDuringTheLoginStartsAtTheNextOne)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor gnome(HeadlessCompositor::Kind::GnomeShell);
    ASSERT_TRUE(gnome.start()) << "GNOME Shell cannot run here: " << gnome.why();
    // The package installs the extension while the user is logged in.
    ASSERT_TRUE(gnome.installGnomeExtension(focusExtension())) << gnome.why();
    GnomeWindows windows(gnome);
    ASSERT_EQ(windows.extensionState(), -1) << "GNOME Shell found the extension at once";
    ProgramSession session(besideOn(gnome));
    ASSERT_TRUE(session.start()) << session.describe();

    // The menu's first entry says why the profile does not follow, in a message box (titled as the
    // main window, where the name dialog is titled "Application"). Its words are those the log
    // holds: a message box keeps its text from other programs.
    chooseFirstBindingEntry(session);
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; }))
        << "no message; " << session.describe();
    const std::string titled = session.xdotool("search --onlyvisible --name '^Vexa_Driver_Config$'");
    EXPECT_EQ(std::count(titled.begin(), titled.end(), '\n'), 2) << "the window shown is no message box";
    const std::string said = session.programState();
    EXPECT_NE(said.find("The GNOME Shell extension vexa-focus@orvane.com was installed after you logged in: GNOME "
                        "Shell loads it at your next login."),
        std::string::npos)
        << said;
    session.xdotool("key Return");
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().empty(); })) << session.describe();
    EXPECT_TRUE(session.running());
}

} // namespace
} // namespace vexa
