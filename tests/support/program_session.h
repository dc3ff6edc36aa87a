#pragma once

// One run of the real program for a scenario test: vexa-config with its keyboard service, on an
// Xvfb display of its own managed by a window manager (openbox) as a desktop is, in a fresh data
// folder, driven by real X input through xdotool.
//
//   if (!test::ProgramSession::canRun()) GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
//   test::ProgramSession session;                       // temp folders + Xvfb; nothing runs yet
//   session.seedMacro("demo", { { 1, 4 }, { 50, kMacroDelayCode }, { 0, 4 } });  // optional, before start()
//   session.seedConfigValue("GROUP0", "LedStyle", "9"); // config.ini: the program's defaults plus this
//   session.seedFile("Macros/raw.ini", "...");          // any file inside the data folder
//   session.setLocale("zh_CN.UTF-8");                   // the user's language (LANG); before start()
//   ProgramSession scaled({ "2000x1600x24", { { "QT_SCALE_FACTOR", "2" } } });  // a larger screen, more variables
//   ProgramSession bare({ .windowManager = false });    // a display without a window manager
//   ProgramSession native({ .environment = sway.clientEnvironment() + QT_QPA_PLATFORM=wayland,
//                           .windowManager = false, .windowOnX = false });  // the window on a Wayland compositor
//   session.startOnDisplay("xcalc", {});                // another application on the display (DisplayProcess)
//   ASSERT_TRUE(session.start()) << session.describe();  // window shown, service attached with lighting
//
// Input, all in window coordinates (the window's top-left corner is (0, 0)):
//   moveTo(p)              pointer to p (waits until the server moved it)
//   click(p)               move, then `xdotool click 1`: press and release arrive together
//   slowClick(p)           move, press, hold for a person's press time, release
//   press(p) / release()   the two halves, for drags made by hand
//   drag(from, to, steps)  press at `from`, `steps` equal moves to `to`, release
//   dragThrough(path, steps)  press at path[0], `steps` moves along each leg, release at the end
//   fastDrag(from, to)     press at `from`, one jump to `to`, release
//   keys("a b")            `xdotool key` to the program's window (given the keyboard focus first)
//   xdotool("...")         any other xdotool command on this display; its output
//   skinRect(file, section, key)  a control's rectangle from the skin the program draws
//   programFolder()        this build's program folder (skins/ lies in it)
//   keyRect(index)         the button of key index 0..103 on the keyboard picture
//
// What the user sees and what the program leaves behind:
//   grab(rect)             the pixels of a window rectangle as the screen shows them
//   waitForScreen(rect, condition)  polls grab(rect) until `condition` holds for it
//   visibleWindows()       how many windows of the program are shown (main window, menus, dialogs)
//   serviceStatus()        the service's `status` answer (JSON text); serviceState() parsed
//   configFile() / macroFile(name) / dataFolder()   the files the program writes
//   running()              whether the program still runs (false after a crash)
//   waitFor(condition, ms) polls `condition` with a deadline, running this test's event loop
//   describe()             the program's state, its output and a saved screenshot, for a failure message
//   dialogs()              the rectangles of the program's other shown windows (menus, dialogs)
//   typeIntoDialog(t, k)   types t into the shown dialog, then presses the keys k (`xdotool key`)
//   requestClose()         the desktop's request to close the window (as a taskbar sends it)
//
// On destruction the program and its service are stopped; when the test has failed by then, the
// screen is saved beside the test binary and the program's state is printed.
//
// A scenario test is one file in tests/e2e, added there with vexa_scenario_test(name). Each test
// function starts one session (a fresh data folder); its variants run one after another in it,
// as a table. Everything waits by polling with a deadline; no sleep stands in for a sync.

#include "core/config/ini_file.h"
#include "core/macros/macro_model.h"
#include "support/display_process.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vexa::test {

class ProgramSession {
public:
    /// How the display and the program are set up, for tests that need more than the defaults.
    struct Options {
        std::string screen = "1280x900x24"; // Xvfb's screen: width x height x depth
        std::vector<std::pair<QString, QString>> environment; // variables added to the program's
        bool windowManager = true; // openbox manages the display, as on a desktop
        /// The window shows on the X display: start() waits for it there. False for a window on a
        /// Wayland compositor (headless_compositor.h), which the test finds through the compositor.
        bool windowOnX = true;
    };

    ProgramSession();
    explicit ProgramSession(const Options& options);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    /// Whether scenario tests can run here (Xvfb, xdotool and openbox installed).
    static bool canRun();

    /// Files placed in the data folder before start(); `relativePath` may name a subfolder.
    void seedFile(const std::string& relativePath, const std::string& bytes);
    /// A macro file as the program writes it, with these entries.
    void seedMacro(const std::string& name, const std::vector<MacroEvent>& events);
    /// One value of config.ini; the first call copies the program's default config.ini, as a
    /// first start would.
    void seedConfigValue(const std::string& section, const std::string& key, const std::string& value);

    /// The program runs under the locale `locale` (for example "zh_CN.UTF-8"): LANG and LANGUAGE
    /// name it, and LC_ALL and LC_MESSAGES of the test's own environment no longer override it.
    void setLocale(const QString& locale);

    /// Starts the program and waits until its window shows (on the X display, unless
    /// Options::windowOnX is false) and the service is attached and
    /// holds the lighting the program pushes after connecting. False (see describe()) otherwise.
    bool start();
    bool running() const;
    /// Starts vexa-config once more in the program's environment, as the menu of applications
    /// does; its exit status, or -1 when it did not end within 30 s.
    int startAgain() const;
    /// Starts another program on this display (an application the user has open); it ends with
    /// the returned object.
    std::unique_ptr<DisplayProcess> startOnDisplay(const QString& program, const QStringList& arguments) const;

    const std::string& display() const { return m_display.name(); }
    const std::string& dataFolder() const { return m_dataFolder; }
    const std::string& runtimeFolder() const { return m_runtimeFolder; }
    const QProcessEnvironment& environment() const { return m_environment; }
    QPoint windowOrigin() const { return m_origin; }
    /// The main window's X id, as xdotool prints it.
    const std::string& windowId() const { return m_windowId; }

    std::string xdotool(const std::string& arguments) const;
    /// Where this build's program, service and skin lie (with a trailing "/").
    static std::string programFolder();
    static QRect skinRect(const char* file, const char* section, int key);
    /// The controls of the main window, the lighting page and the statistics page, by skin key.
    static QRect mainControl(int key) { return skinRect("skin_main.ini", "BUTTONPOS", key); }
    static QRect colorControl(int key) { return skinRect("skin_color.ini", "BUTTONPOS", key); }
    static QRect advanceControl(int key) { return skinRect("skin_advance.ini", "BUTTONPOS", key); }
    static QRect keyRect(int keyIndex);

    void moveTo(QPoint windowPoint) const;
    void click(QPoint windowPoint) const;
    void slowClick(QPoint windowPoint) const;
    void press(QPoint windowPoint) const;
    void release() const;
    void drag(QPoint from, QPoint to, int steps) const;
    void fastDrag(QPoint from, QPoint to) const;
    void dragThrough(const std::vector<QPoint>& path, int stepsPerLeg) const;
    void keys(const std::string& keyNames) const;

    /// The window rectangle `windowRect` as the screen shows it; null when it could not be read.
    QImage grab(QRect windowRect) const;
    bool waitForScreen(QRect windowRect, const std::function<bool(const QImage&)>& condition,
        std::chrono::milliseconds deadline = std::chrono::seconds(30)) const;
    int visibleWindows() const;
    QString serviceStatus() const;
    QJsonObject serviceState() const;
    /// The key positions the service holds macros for, and its lighting effect's mode (-1 without).
    std::vector<int> serviceMacroKeys() const;
    qint64 serviceEffectMode() const;
    IniFile configFile() const { return IniFile(m_dataFolder + "config.ini"); }
    IniFile macroFile(const std::string& name) const { return IniFile(m_dataFolder + "Macros/" + name + ".ini"); }

    /// Polls `condition` until it holds or `deadline` passes; events of this process are handled meanwhile.
    static bool waitFor(
        const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(30));

    std::string programState();
    /// Saves the screen as `name`.png beside the test binary; says where.
    std::string saveScreen(const std::string& name) const;
    /// The program's state and a screenshot named after the running test, for a failure message.
    std::string describe();

    /// The shown windows of the program other than its main window (menus, dialogs), in window
    /// coordinates, in the order the X server lists them.
    std::vector<QRect> dialogs() const;
    /// Gives the keyboard focus to the program's first shown dialog, types `text` into it with
    /// `xdotool type`, then presses `keyNames` with `xdotool key`.
    void typeIntoDialog(const std::string& text, const std::string& keyNames) const;
    /// Sends the main window the close request a window manager or taskbar sends
    /// (WM_PROTOCOLS / WM_DELETE_WINDOW); true when it was sent.
    bool requestClose() const;

private:
    std::vector<std::string> dialogIds() const;

    bool startWindowManager();
    bool waitForWindow();
    void recordThreadStacks();
    bool waitForService();
    void stopService();

    VirtualDisplay m_display;
    TempDir m_temp;
    std::string m_dataFolder;
    std::string m_runtimeFolder;
    QProcessEnvironment m_environment;
    bool m_wantsWindowManager;
    bool m_windowOnX;
    std::unique_ptr<DisplayProcess> m_windowManager;
    QProcess m_program;
    QByteArray m_output;
    QPoint m_origin;
    std::string m_windowId;
};

} // namespace vexa::test
