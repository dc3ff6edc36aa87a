#pragma once

// A headless Wayland compositor of its own for a scenario test: sway (wlroots), KWin or GNOME
// Shell, each as its desktop runs it, with nothing shown on a screen.
//
//   test::HeadlessCompositor sway(test::HeadlessCompositor::Kind::Sway);
//   ASSERT_TRUE(sway.start()) << sway.why();            // a compositor that cannot start fails the test
//   ProgramSession session({ .environment = sway.clientEnvironment(), ... });
//   sway.swaymsg("[app_id=org.example.Game] focus");
//
// sway refuses to run as root: it runs as the unprivileged user with a runtime folder of its
// own. Debian's kwin_wayland carries a file capability that a container may refuse to execute:
// a copy without it runs (its file name must stay kwin_wayland, or KWin does not find its own
// platform plugin). KWin and GNOME Shell run on a private session bus; GNOME Shell also on a
// stand-in system bus, without which it ends at once for want of a login manager.

#include "support/temp_dir.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vexa::test {

class HeadlessCompositor {
public:
    enum class Kind { Sway, KWin, GnomeShell };
    struct Options {
        QSize screen { 1280, 900 };
        /// sway: the output's scale (2: every logical pixel is two by two on the screen).
        int scale = 1;
        /// sway: a bar at the top with a tray, swaybar being the desktop's StatusNotifier host, on
        /// a private session bus that the clients share.
        bool trayBar = false;
        /// sway: more lines of its configuration.
        std::string swayConfig;
        /// GNOME Shell: extension folders (named by their uuid) installed for the user and enabled.
        std::vector<std::string> gnomeExtensions;
        /// GNOME Shell: extension folders installed for the user but not enabled.
        std::vector<std::string> gnomeDisabledExtensions;
        /// KWin and GNOME Shell: the address of a private session bus the caller keeps, instead of
        /// one of the compositor's own (a process reaches one session bus in its life).
        std::string sessionBus;
    };

    explicit HeadlessCompositor(Kind kind);
    HeadlessCompositor(Kind kind, Options options);
    ~HeadlessCompositor();
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

    /// Starts the compositor and waits until it takes clients; false, with why() saying what
    /// failed, when it cannot run here.
    bool start();
    const std::string& why() const { return m_why; }
    /// How long start() took.
    std::chrono::milliseconds startTime() const { return m_startTime; }
    /// Ends the compositor and starts it again on the same buses and socket name, as a desktop
    /// restarts a compositor that ended (KWin: its bus name goes and comes back). Its clients end
    /// with it. False, with why(), when it does not come back.
    bool restart();
    /// GNOME Shell: installs an extension folder for the user while the shell runs, as a package
    /// installed during a login does; the shell finds it only at its next start.
    bool installGnomeExtension(const std::string& folder);

    /// The variables a client of this compositor needs: WAYLAND_DISPLAY as a full path, and for
    /// KWin and GNOME Shell the private session bus.
    std::vector<std::pair<QString, QString>> clientEnvironment() const;
    /// The test's environment with clientEnvironment() and no X display.
    QProcessEnvironment environment() const;

    /// Runs a command line as a client of the compositor; its standard output (and its exit code
    /// in `status` when given).
    std::string run(const std::string& commandLine, int* status = nullptr) const;
    /// sway's own command (swaymsg) with these arguments; its output.
    std::string swaymsg(const std::string& arguments) const;
    /// A client started in the background (a test window, the pointer), killed with the compositor.
    QProcess& startClient(const QString& program, const QStringList& arguments);
    /// What the compositor printed last, for a failure message.
    std::string log();
    /// Whether the compositor has printed `text` since it started (a script's print() in KWin).
    bool hasPrinted(const std::string& text);

private:
    bool startSway();
    bool startKWin();
    bool startGnomeShell();
    bool startBus(QProcess& bus, const std::string& config, std::string& address, bool unprivileged = false);
    bool startSessionBus();
    void stopCompositor();
    bool waitForSocket(const std::string& name);
    bool fail(const std::string& why);

    Kind m_kind;
    Options m_options;
    TempDir m_temp;
    std::string m_runtimeFolder;
    std::string m_socket; // the Wayland socket's full path
    std::string m_ipcSocket; // sway's command socket
    std::string m_sessionBus;
    std::string m_systemBus;
    std::string m_why;
    std::chrono::milliseconds m_startTime {};
    QProcess m_compositor;
    QByteArray m_log;
    QProcess m_sessionBusDaemon;
    QProcess m_systemBusDaemon;
    std::vector<std::unique_ptr<QProcess>> m_clients;
};

} // namespace vexa::test
