#include "support/headless_compositor.h"

#include "support/unprivileged_child.h"

#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::test {

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(60);

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    return QTest::qWaitFor(condition, static_cast<int>(deadline.count()));
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

HeadlessCompositor::HeadlessCompositor(Kind kind)
    : HeadlessCompositor(kind, Options {})
{
}

HeadlessCompositor::HeadlessCompositor(Kind kind, Options options)
    : m_kind(kind)
    , m_options(std::move(options))
    , m_runtimeFolder(m_temp.folder() + "run/")
{
    std::filesystem::create_directories(m_runtimeFolder);
    ::chmod(m_runtimeFolder.c_str(), 0700);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
}

HeadlessCompositor::~HeadlessCompositor()
{
    for (auto& client : m_clients) {
        client->kill();
        client->waitForFinished(5000);
    }
    for (QProcess* process : { &m_compositor, &m_sessionBusDaemon, &m_systemBusDaemon })
        stop(*process);
}

bool HeadlessCompositor::fail(const std::string& why)
{
    m_why = why;
    const std::string said = log();
    if (!said.empty())
        m_why += "; the compositor said: " + said;
    return false;
}

bool HeadlessCompositor::start()
{
    const auto started = std::chrono::steady_clock::now();
    bool running = false;
    switch (m_kind) {
    case Kind::Sway:
        running = startSway();
        break;
    case Kind::KWin:
        running = startKWin();
        break;
    case Kind::GnomeShell:
        running = startGnomeShell();
        break;
    }
    m_startTime = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return running;
}

bool HeadlessCompositor::restart()
{
    for (auto& client : m_clients) {
        client->kill();
        client->waitForFinished(5000);
    }
    m_clients.clear();
    stop(m_compositor);
    m_why.clear();
    return start();
}

bool HeadlessCompositor::waitForSocket(const std::string& name)
{
    const std::string socket = m_runtimeFolder + name;
    const bool up = waitFor(
        [&] { return m_compositor.state() == QProcess::Running && std::filesystem::exists(socket); }, kStartDeadline);
    if (!up)
        return fail(m_compositor.state() == QProcess::Running ? "no Wayland socket " + socket + " within a minute"
                                                              : "the compositor ended at start");
    m_socket = socket;
    return true;
}

bool HeadlessCompositor::startSway()
{
    const QString sway = QStandardPaths::findExecutable(QStringLiteral("sway"));
    if (sway.isEmpty())
        return fail("sway is not installed (scripts/install-deps.sh installs it)");
    const std::string config = m_temp.file("sway.conf");
    // The output's size is in physical pixels: the logical screen stays `screen` at any scale.
    writeFile(config,
        "xwayland disable\n"
        "output HEADLESS-1 resolution "
            + std::to_string(m_options.screen.width() * m_options.scale) + "x"
            + std::to_string(m_options.screen.height() * m_options.scale) + " position 0 0 scale "
            + std::to_string(m_options.scale) + "\n"
            + "focus_follows_mouse no\ndefault_border none\ndefault_floating_border none\n"
            + (m_options.trayBar ? "bar {\n  position top\n  tray_output *\n}\n" : "") + m_options.swayConfig + "\n");
    // sway refuses root: it runs as the unprivileged user, in folders that user owns.
    ::chmod(m_temp.folder().c_str(), 0755);
    ::chmod(config.c_str(), 0644);
    if (::geteuid() == 0 && ::chown(m_runtimeFolder.c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
        return fail("the runtime folder could not be given to the unprivileged user");
    if (m_options.trayBar && m_sessionBusDaemon.state() != QProcess::Running) {
        // swaybar, as the unprivileged user, and the clients share the bus: any user may connect.
        const std::string busConfig = m_temp.file("bus.conf");
        writeFile(busConfig,
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <include>/usr/share/dbus-1/session.conf</include>\n"
            "  <policy context=\"default\"><allow user=\"*\"/></policy>\n</busconfig>\n");
        ::chmod(busConfig.c_str(), 0644);
        if (!startBus(m_sessionBusDaemon, busConfig, m_sessionBus, true))
            return false;
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(m_temp.folder()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtimeFolder));
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    if (!m_sessionBus.empty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(m_sessionBus));
    m_compositor.setProcessEnvironment(environment);
    if (::geteuid() == 0) {
        const QString id = QString::number(kUnprivilegedId);
        m_compositor.start(QStringLiteral("setpriv"),
            { QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups"), sway,
                QStringLiteral("-c"), QString::fromStdString(config) });
    } else {
        m_compositor.start(sway, { QStringLiteral("-c"), QString::fromStdString(config) });
    }
    if (!m_compositor.waitForStarted(10000))
        return fail("sway did not start: " + m_compositor.errorString().toStdString());
    if (!waitForSocket("wayland-1"))
        return false;
    // Its command socket appears beside the Wayland one.
    waitFor(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(m_runtimeFolder)) {
                if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0)
                    m_ipcSocket = entry.path().string();
            }
            return !m_ipcSocket.empty();
        },
        kStartDeadline);
    if (m_ipcSocket.empty())
        return fail("sway opened no command socket");
    return true;
}

bool HeadlessCompositor::startBus(QProcess& bus, const std::string& config, std::string& address, bool unprivileged)
{
    QStringList arguments { QString::fromStdString("--config-file=" + config), QStringLiteral("--nofork"),
        QStringLiteral("--print-address=1") };
    if (unprivileged && ::geteuid() == 0) {
        const QString id = QString::number(kUnprivilegedId);
        arguments.prepend(QStringLiteral("dbus-daemon"));
        arguments = QStringList {
            QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups")
        } + arguments;
        bus.start(QStringLiteral("setpriv"), arguments);
    } else {
        bus.start(QStringLiteral("dbus-daemon"), arguments);
    }
    if (!bus.waitForStarted(10000))
        return fail("dbus-daemon did not start (is dbus-daemon installed?)");
    waitFor([&] { return bus.canReadLine() || bus.state() != QProcess::Running; }, std::chrono::seconds(20));
    address = bus.readLine().trimmed().toStdString();
    if (address.empty())
        return fail("dbus-daemon gave no address");
    return true;
}

bool HeadlessCompositor::startSessionBus()
{
    if (!m_options.sessionBus.empty()) {
        m_sessionBus = m_options.sessionBus;
        return true;
    }
    if (m_sessionBusDaemon.state() == QProcess::Running)
        return true; // a restart keeps the bus
    return startBus(m_sessionBusDaemon, "/usr/share/dbus-1/session.conf", m_sessionBus);
}

bool HeadlessCompositor::startKWin()
{
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (installed.isEmpty())
        return fail("kwin_wayland is not installed (scripts/install-deps.sh installs kwin-wayland)");
    // A plain copy carries no file capability; the name stays, or KWin misses its platform plugin.
    const std::string folder = m_temp.folder() + "kwin/";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "kwin_wayland";
    std::error_code error;
    std::filesystem::copy_file(installed.toStdString(), copy, std::filesystem::copy_options::skip_existing, error);
    if (error)
        return fail("kwin_wayland could not be copied: " + error.message());
    ::chmod(copy.c_str(), 0755);
    if (!startSessionBus())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtimeFolder));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(m_temp.folder()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_temp.folder() + "config"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(m_sessionBus));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
    m_compositor.setProcessEnvironment(environment);
    m_compositor.start(QString::fromStdString(copy),
        { QStringLiteral("--virtual"), QStringLiteral("--socket"), QStringLiteral("wayland-kwin"),
            QStringLiteral("--width"), QString::number(m_options.screen.width()), QStringLiteral("--height"),
            QString::number(m_options.screen.height()), QStringLiteral("--no-lockscreen"),
            QStringLiteral("--no-global-shortcuts"), QStringLiteral("--no-kactivities") });
    if (!m_compositor.waitForStarted(10000))
        return fail("kwin_wayland did not start: " + m_compositor.errorString().toStdString());
    if (!waitForSocket("wayland-kwin"))
        return false;
    // Its scripting interface is there once KWin owns its bus name.
    if (!waitFor(
            [&] {
                return run("dbus-send --session --print-reply --dest=org.kde.KWin /Scripting "
                           "org.freedesktop.DBus.Peer.Ping")
                           .find("method return")
                    != std::string::npos;
            },
            kStartDeadline))
        return fail("KWin did not come up on its session bus");
    return true;
}

bool HeadlessCompositor::startGnomeShell()
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("gnome-shell"));
    if (shell.isEmpty())
        return fail("gnome-shell is not installed (scripts/install-deps.sh installs it)");
    if (!startSessionBus())
        return false;
    // The stand-in system bus: a second private daemon with the session bus's rules.
    if (m_systemBusDaemon.state() != QProcess::Running
        && !startBus(m_systemBusDaemon, "/usr/share/dbus-1/session.conf", m_systemBus))
        return false;
    std::string enabled;
    for (const std::string& extension : m_options.gnomeExtensions) {
        if (!installGnomeExtension(extension))
            return false;
        enabled += std::string(enabled.empty() ? "" : ", ") + "'" + std::filesystem::path(extension).filename().string()
            + "'";
    }
    for (const std::string& extension : m_options.gnomeDisabledExtensions) {
        if (!installGnomeExtension(extension))
            return false;
    }
    // Extensions are enabled before the shell starts: it reads the list once.
    int status = 0;
    run("gsettings set org.gnome.shell disable-user-extensions false && gsettings set org.gnome.shell "
        "enabled-extensions \"["
            + enabled + "]\"",
        &status);
    if (status != 0)
        return fail("gsettings could not enable the extensions");
    QProcessEnvironment shellEnvironment = environment();
    shellEnvironment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromStdString(m_systemBus));
    shellEnvironment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    shellEnvironment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    shellEnvironment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_compositor.setProcessEnvironment(shellEnvironment);
    m_compositor.start(shell,
        { QStringLiteral("--headless"), QStringLiteral("--virtual-monitor"),
            QStringLiteral("%1x%2").arg(m_options.screen.width()).arg(m_options.screen.height()),
            QStringLiteral("--wayland"), QStringLiteral("--no-x11"), QStringLiteral("--wayland-display"),
            QStringLiteral("wayland-gnome") });
    if (!m_compositor.waitForStarted(10000))
        return fail("gnome-shell did not start: " + m_compositor.errorString().toStdString());
    if (!waitForSocket("wayland-gnome"))
        return false;
    if (!waitFor(
            [&] {
                return run("gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell "
                           "--method org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion")
                           .find('4')
                    != std::string::npos;
            },
            kStartDeadline))
        return fail("GNOME Shell did not come up on its session bus");
    return true;
}

bool HeadlessCompositor::installGnomeExtension(const std::string& folder)
{
    const std::filesystem::path source(folder);
    const std::string target = m_temp.folder() + "data/gnome-shell/extensions/" + source.filename().string();
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (!error)
        std::filesystem::copy(source, target,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return fail("the extension " + folder + " could not be installed: " + error.message());
    return true;
}

std::vector<std::pair<QString, QString>> HeadlessCompositor::clientEnvironment() const
{
    std::vector<std::pair<QString, QString>> variables {
        { QStringLiteral("WAYLAND_DISPLAY"), QString::fromStdString(m_socket) },
        { QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(m_temp.folder() + "data") },
        { QStringLiteral("HOME"), QString::fromStdString(m_temp.folder()) },
    };
    if (!m_sessionBus.empty())
        variables.emplace_back(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(m_sessionBus));
    if (!m_ipcSocket.empty())
        variables.emplace_back(QStringLiteral("SWAYSOCK"), QString::fromStdString(m_ipcSocket));
    return variables;
}

QProcessEnvironment HeadlessCompositor::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtimeFolder));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_temp.folder() + "config"));
    // Settings in a file of the test's own: no settings service needed, nothing of the machine's changed.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    for (const auto& [name, value] : clientEnvironment())
        environment.insert(name, value);
    return environment;
}

std::string HeadlessCompositor::run(const std::string& commandLine, int* status) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("sh"), { QStringLiteral("-c"), QString::fromStdString(commandLine) });
    process.waitForFinished(30000);
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput().toStdString();
}

std::string HeadlessCompositor::swaymsg(const std::string& arguments) const
{
    return run("swaymsg -s '" + m_ipcSocket + "' " + arguments);
}

QProcess& HeadlessCompositor::startClient(const QString& program, const QStringList& arguments)
{
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment clientEnvironment = environment();
    clientEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    client->setProcessEnvironment(clientEnvironment);
    client->start(program, arguments);
    client->waitForStarted(10000);
    m_clients.push_back(std::move(client));
    return *m_clients.back();
}

bool HeadlessCompositor::hasPrinted(const std::string& text)
{
    m_log += m_compositor.readAll();
    return m_log.contains(QByteArray::fromStdString(text));
}

std::string HeadlessCompositor::log()
{
    m_log += m_compositor.readAll();
    return m_log.right(4000).toStdString();
}

} // namespace vexa::test
