// SPDX-License-Identifier: GPL-3.0-or-later
// The switch of the keyboard's profile when another application comes to the front: from the
// moment the desktop reports the new active window to the last frame sent to the running
// keyboard service (the profile made current in both copies, its lighting sent, its keys
// compiled, config.ini saved and the key frame sent), against the push of the same profile
// alone. A second line holds the switch against its budget of 100 ms. The same is measured with
// each Wayland desktop telling the window in front, on its headless compositor: sway through its
// window list, KWin through the program's script, GNOME Shell through the program's extension;
// from the focus change in the compositor (KWin, GNOME Shell: the moment the compositor activates
// the window, taken inside it; sway: the swaymsg request) to the last frame sent. Each send
// returns once the service has answered it: the last frame sent is the last frame it received.
#include "core/config/config_store.h"
#include "core/config/ini_file.h"
#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "core/macros/macro_file.h"
#include "platform/gnome_focus_source.h"
#include "platform/kwin_focus_source.h"
#include "platform/wlroots_focus_source.h"
#include "support/headless_compositor.h"
#include "support/ratio_report.h"
#include "support/running_service.h"
#include "support/temp_dir.h"
#include "system/device_session.h"
#include "ui/profile_follower.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QEvent>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace vexa;
namespace test = vexa::test;
using bench::RunningService;
using bench::waitFor;

constexpr int kMacroKeys = 20;
constexpr int kMacroSteps = 60;

/// A data folder whose profile 2 is bound to "game" and plays a macro on 20 keys; profile 1 has
/// another effect and no macro keys.
struct Fixture {
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
        folder = std::string(mkdtemp(pattern.data())) + "/";
        dataFolder = folder + "data/";
        std::filesystem::create_directories(dataFolder + "Macros");
        std::filesystem::create_directories(folder + "runtime");
        IniFile ini(configFileOf(dataFolder));
        IniWriteBatch batch(ini);
        ini.writeInt("Setting", "Profile", 0);
        ini.writeInt("GROUP0", "LedStyle", 4);
        ini.writeInt("GROUP1", "LedStyle", 6);
        ini.writeString("GROUP1", "App", "game");
        for (int k = 0; k < kMacroKeys; ++k) {
            CurrentMacro macro;
            macro.name = "macro" + std::to_string(k);
            for (int s = 0; s < kMacroSteps; ++s)
                macro.events[static_cast<size_t>(s)] = s % 3 == 2
                    ? MacroEvent { 10 + s, kMacroDelayCode }
                    : MacroEvent { s % 3 == 0 ? 1 : 0, codeOfVirtualKey(0x41 + static_cast<uint32_t>(s / 3 % 26)) };
            macro.count = kMacroSteps;
            writeMacroFile(dataFolder + "Macros/" + macro.name + ".ini", macro);
            ini.writeInt("GROUP1", "ButtonFunc" + std::to_string(k + 1), kButtonFuncMacro);
            ini.writeString("GROUP1", "MacroName" + std::to_string(k + 1), macro.name);
        }
    }
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string dataFolder;
};

/// A session loaded as the program loads it at start-up, connected to the service.
bool startSession(DeviceSession& session, const Fixture& fixture, const RunningService& service)
{
    ConfigData& applied = session.appliedConfig();
    setInitialValues(applied);
    loadConfig(configFileOf(fixture.dataFolder), applied);
    session.workingConfig() = applied;
    validateConfig(session.workingConfig());
    applied = session.workingConfig();
    return session.start(service.connectionOptions()) && waitFor([&] { return session.settingsPushed(); });
}

ActiveWindow windowOf(const char* application)
{
    ActiveWindow window;
    window.present = true;
    window.identities = { application };
    return window;
}

void BM_SwitchOnFocusChange(benchmark::State& state)
{
    Fixture fixture;
    RunningService service(fixture.folder + "runtime");
    DeviceSession session(fixture.dataFolder, nullptr);
    if (!startSession(session, fixture, service)) {
        state.SkipWithError("the keyboard service did not take the first push");
        return;
    }
    ProfileFollower follower(session, fixture.dataFolder, [] { return SwitchBlocker::None; });
    follower.start();
    const ActiveWindow game = windowOf("Game");
    const ActiveWindow editor = windowOf("editor");
    bool toGame = true;
    for (auto _ : state) {
        follower.onActiveWindow(toGame ? game : editor);
        toGame = !toGame;
        state.PauseTiming();
        QCoreApplication::processEvents(); // the answers are handled between switches
        state.ResumeTiming();
    }
    if (session.workingConfig().Profile != (toGame ? 0 : 1))
        state.SkipWithError("the profile did not follow the window");
    session.shutdown();
}
BENCHMARK(BM_SwitchOnFocusChange)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_PushProfileAlone(benchmark::State& state)
{
    Fixture fixture;
    RunningService service(fixture.folder + "runtime");
    DeviceSession session(fixture.dataFolder, nullptr);
    if (!startSession(session, fixture, service)) {
        state.SkipWithError("the keyboard service did not take the first push");
        return;
    }
    // Both profiles in memory already, as after their first switch.
    ProfileFollower follower(session, fixture.dataFolder, [] { return SwitchBlocker::None; });
    follower.start();
    follower.onActiveWindow(windowOf("game"));
    follower.onActiveWindow(windowOf("editor"));
    int profile = 1;
    for (auto _ : state) {
        session.workingConfig().Profile = profile;
        session.appliedConfig().Profile = profile;
        session.pushSwitchedProfile();
        profile = 1 - profile;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    session.shutdown();
}
BENCHMARK(BM_PushProfileAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

/// The session bus of the KWin and GNOME Shell rows: a private one, started once, on which both
/// desktops run in turn (this process reaches one session bus in its life).
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted(10000) || !waitFor([&] { return m_daemon.canReadLine(); }, 20000))
            return;
        m_address = m_daemon.readLine().trimmed().toStdString();
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(m_address));
    }
    ~PrivateSessionBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    /// Empty when dbus-daemon could not start.
    const std::string& address() const { return m_address; }

private:
    QProcess m_daemon;
    std::string m_address;
};

PrivateSessionBus* privateBus = nullptr;

/// Starts the compositor and two windows on it, "game" and "editor" (their app ids); false,
/// with the benchmark skipped, when either cannot.
bool startDesktop(benchmark::State& state, test::HeadlessCompositor& desktop, const char* name,
    const std::function<bool()>& bothListed)
{
    if (!desktop.start()) {
        state.SkipWithError((std::string(name) + " cannot run here: " + desktop.why()).c_str());
        return false;
    }
    for (const char* appId : { "game", "editor" })
        desktop.startClient(
            QStringLiteral(VEXA_NAMED_WINDOW), { QString::fromLatin1(appId), QString::fromLatin1(appId) });
    if (!waitFor(bothListed)) {
        state.SkipWithError((std::string("the two windows did not show on ") + name).c_str());
        return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

/// The moment the compositor activated the window a request asked for, on this process's steady
/// clock; empty until the compositor has told it.
using Activation = std::shared_ptr<std::optional<Clock::time_point>>;

/// Asks the desktop to bring the window of an app id to the front; fills `activation` once the
/// compositor tells when it activated the window.
using BringToFront = std::function<void(const char* appId, const Activation& activation)>;

/// A moment of the wall clock in milliseconds (JavaScript's Date.now()) on the steady clock.
Clock::time_point steadyOfWallClockMs(qint64 milliseconds)
{
    const auto wallNow = std::chrono::system_clock::now();
    const Clock::time_point steadyNow = Clock::now();
    const std::chrono::system_clock::time_point then { std::chrono::milliseconds(milliseconds) };
    return steadyNow - std::chrono::duration_cast<Clock::duration>(wallNow - then);
}

/// Runs this thread's events until `condition` holds, handling each as it comes (no polling
/// pause on the timed path); false after `timeoutMs`.
bool runEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // ends the wait for events at the deadline
    wake.start(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

/// The moment the desktop's report first reaches a focus source after arm(): a D-Bus call or
/// signal delivered to it, or its Wayland connection readable.
class ReportArrival : public QObject {
public:
    explicit ReportArrival(const QObject& source)
        : m_source(source)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    void arm() { m_at.reset(); }
    const std::optional<Clock::time_point>& at() const { return m_at; }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const bool delivery = event->type() == QEvent::MetaCall || event->type() == QEvent::SockAct;
        if (!m_at && delivery && (receiver == &m_source || receiver->parent() == &m_source))
            m_at = Clock::now();
        return false;
    }

private:
    const QObject& m_source;
    std::optional<Clock::time_point> m_at;
};

/// The median of `values` (0 when there are none).
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

/// The switch with a desktop telling the window in front through `focus`: `bringToFront` asks the
/// desktop to bring "game" or "editor" to the front. Each iteration is timed from the moment the
/// compositor activated the window to the last frame of the new profile sent. The counters split
/// each switch (medians, ms): request_ms from the benchmark's request to the activation (not
/// timed: the benchmark's own means of changing the focus), report_ms from the activation to the
/// desktop's report reaching the focus source, source_ms from there to the source telling the
/// new window, switch_ms from there to the last frame sent.
/// `hasInFront`, where the desktop can say which window it has in front, tells a refused
/// activation from a switch that did not follow: a request the desktop has not followed after 3 s
/// is made again (counted in refused), and the switch is timed from the activation that took.
void measureDesktopSwitches(benchmark::State& state, FocusSource& focus, const char* desktop,
    const BringToFront& bringToFront, const std::function<bool(const char* appId)>& hasInFront = {})
{
    Fixture fixture;
    RunningService service(fixture.folder + "runtime");
    DeviceSession session(fixture.dataFolder, nullptr);
    if (!startSession(session, fixture, service)) {
        state.SkipWithError("the keyboard service did not take the first push");
        return;
    }
    ProfileFollower follower(session, fixture.dataFolder, [] { return SwitchBlocker::None; });
    follower.start();
    Clock::time_point toldAt;
    // The windows the source told since the last request, for a failure message.
    std::vector<std::pair<Clock::time_point, std::string>> told;
    QObject::connect(&focus, &FocusSource::activeWindowChanged, [&](const ActiveWindow& window) {
        toldAt = Clock::now();
        told.emplace_back(toldAt, window.identities.empty() ? std::string("none") : window.identities.front());
    });
    QObject::connect(&focus, &FocusSource::activeWindowChanged, &follower, &ProfileFollower::onActiveWindow);
    int switches = 0;
    Clock::time_point switchedAt;
    QObject::connect(&follower, &ProfileFollower::profileChanged, [&] {
        switchedAt = Clock::now();
        ++switches;
    });
    // The editor in front first (profile 1 current), so that each request changes the front. A
    // test window that maps late may still take the focus (GNOME Shell gives it to a new window):
    // the editor is brought to the front again until it has stayed there for a second.
    auto editorInFront = [&] {
        const ActiveWindow& front = focus.activeWindow();
        return !front.identities.empty() && front.identities.front() == "editor";
    };
    const QDeadlineTimer settleDeadline(30000);
    for (;;) {
        bringToFront("editor", std::make_shared<std::optional<Clock::time_point>>());
        if (waitFor(editorInFront, 5000) && !runEventsUntil([&] { return !editorInFront(); }, 1000))
            break;
        if (settleDeadline.hasExpired()) {
            std::string front;
            for (const std::string& name : focus.activeWindow().identities)
                front += " " + name;
            state.SkipWithError(
                (std::string(desktop) + " did not keep the editor in front; in front:" + front).c_str());
            return;
        }
    }
    ReportArrival report(focus);
    std::vector<double> requestMs, reportMs, sourceMs, switchMs;
    int refused = 0;
    bool toGame = true;
    for (auto _ : state) {
        const int before = switches;
        const char* appId = toGame ? "game" : "editor";
        Activation activation;
        Clock::time_point requestedAt;
        auto request = [&] {
            told.clear();
            activation = std::make_shared<std::optional<Clock::time_point>>();
            report.arm();
            requestedAt = Clock::now();
            bringToFront(appId, activation);
        };
        auto followed = [&] { return switches > before && activation->has_value(); };
        request();
        bool done = runEventsUntil(followed, 3000);
        for (int again = 0; !done && hasInFront && again < 3 && !hasInFront(appId); ++again) {
            ++refused;
            request();
            done = runEventsUntil(followed, 3000);
        }
        if (!done) {
            state.SkipWithError(("the profile did not follow " + std::string(desktop) + "'s focus after "
                + std::to_string(switches) + " switches; profile " + std::to_string(session.workingConfig().Profile)
                + (activation->has_value() ? "" : "; the compositor did not tell when it activated the window"))
                                    .c_str());
            break;
        }
        const Clock::time_point activatedAt = **activation;
        if (switchedAt < activatedAt) {
            std::string sequence;
            for (const auto& [at, name] : told)
                sequence += " " + name + " at " + std::to_string(millisecondsBetween(activatedAt, at)) + " ms;";
            state.SkipWithError((std::string(desktop) + " activated " + appId
                + " after the switch it caused; told since " + "the request (from the activation):" + sequence)
                                    .c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(switchedAt - activatedAt).count());
        requestMs.push_back(millisecondsBetween(requestedAt, activatedAt));
        const Clock::time_point reportedAt = report.at().value_or(toldAt);
        reportMs.push_back(millisecondsBetween(activatedAt, reportedAt));
        sourceMs.push_back(millisecondsBetween(reportedAt, toldAt));
        switchMs.push_back(millisecondsBetween(toldAt, switchedAt));
        toGame = !toGame;
    }
    state.counters["request_ms"] = median(requestMs);
    state.counters["report_ms"] = median(reportMs);
    state.counters["source_ms"] = median(sourceMs);
    state.counters["switch_ms"] = median(switchMs);
    if (hasInFront)
        state.counters["refused"] = refused;
    session.shutdown();
}

/// The same switch with sway telling the window in front: from `swaymsg focus` (its process start
/// included: sway tells no moment of its own) to the last frame of the new profile sent.
void BM_SwitchOnSwayFocusChange(benchmark::State& state)
{
    test::HeadlessCompositor sway(test::HeadlessCompositor::Kind::Sway);
    if (!startDesktop(state, sway, "sway", [&] {
            const std::string tree = sway.swaymsg("-t get_tree");
            return tree.find("\"game\"") != std::string::npos && tree.find("\"editor\"") != std::string::npos;
        }))
        return;
    for (const auto& [name, value] : sway.clientEnvironment())
        qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
    std::unique_ptr<WlrootsFocusSource> focus = WlrootsFocusSource::connect();
    if (!focus) {
        state.SkipWithError("sway offers no window list");
        return;
    }
    measureDesktopSwitches(state, *focus, "sway", [&](const char* appId, const Activation& activation) {
        *activation = Clock::now();
        sway.swaymsg(std::string("'[app_id=") + appId + "] focus'");
    });
}
BENCHMARK(BM_SwitchOnSwayFocusChange)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

/// Takes the calls of the one-shot KWin scripts that activate a window: each tells the moment,
/// on KWin's wall clock in milliseconds, just before it made the window active. The moment is
/// handed to `told` on the benchmark's thread.
class KWinActivationReceiver : public QDBusVirtualObject {
public:
    static constexpr const char* kPath = "/com/orvane/VexaBench/Activation";

    std::function<void(Clock::time_point)> told;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("activated") || message.arguments().size() != 1)
            return false;
        const Clock::time_point at = steadyOfWallClockMs(message.arguments().front().toString().toLongLong());
        connection.send(message.createReply());
        QMetaObject::invokeMethod(
            this, [this, at] { told(at); }, Qt::QueuedConnection);
        return true;
    }
};

/// The same switch with KWin telling the window in front through the program's script: from the
/// moment a one-shot KWin script makes the window active (taken by the script inside KWin, just
/// before; KWin's clock counts milliseconds, so the span may read up to 1 ms long) to the last
/// frame of the new profile sent. Loading and running that script are the benchmark's own means
/// of changing the focus (request_ms), not timed.
void BM_SwitchOnKWinFocusChange(benchmark::State& state)
{
    if (privateBus->address().empty()) {
        state.SkipWithError("dbus-daemon did not start");
        return;
    }
    test::HeadlessCompositor::Options options;
    options.sessionBus = privateBus->address();
    test::HeadlessCompositor kwin(test::HeadlessCompositor::Kind::KWin, options);
    QDBusConnection bus = QDBusConnection::sessionBus();
    KWinActivationReceiver receiver;
    if (!bus.registerVirtualObject(QString::fromLatin1(KWinActivationReceiver::kPath), &receiver)) {
        state.SkipWithError("the benchmark cannot take KWin's calls on the session bus");
        return;
    }
    const test::TempDir scripts;
    const std::string windows = "(workspace.windowList ? workspace.windowList() : workspace.clientList())";
    for (const char* appId : { "game", "editor" })
        test::writeFile(scripts.file(appId),
            "for (const w of " + windows + ") if (String(w.desktopFileName) === '" + appId
                + "') { const at = Date.now(); if (workspace.activeWindow !== undefined) workspace.activeWindow = w; "
                  "else workspace.activeClient = w; callDBus('"
                + bus.baseService().toStdString() + "', '" + KWinActivationReceiver::kPath
                + "', 'com.orvane.VexaBench', 'activated', String(at)); }");
    test::writeFile(scripts.file("list"),
        "print('listed ' + " + windows + ".map(w => String(w.desktopFileName)).sort().join(','));");
    auto scripting = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
            QStringLiteral("org.kde.kwin.Scripting"), method);
        call.setArguments(arguments);
        return bus.call(call, QDBus::Block, 10000);
    };
    // Each script has a name of its own and stays loaded until the end: KWin numbers a script by
    // how many it holds, and one dropped meanwhile would give the next script a number in use.
    // KWin 6 keeps a loaded script at /Scripting/Script<id>, KWin 5 at /<id>: the run goes to both.
    int loads = 0;
    auto runScript = [&](const std::string& file) {
        const QDBusReply<int> id = scripting(QStringLiteral("loadScript"),
            { QString::fromStdString(file), QStringLiteral("vexa-bench-%1").arg(++loads) });
        for (const QString& path : { QStringLiteral("/Scripting/Script%1"), QStringLiteral("/%1") })
            bus.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path.arg(id.value()),
                QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")));
    };
    if (!startDesktop(state, kwin, "KWin", [&] {
            runScript(scripts.file("list"));
            return waitFor([&] { return kwin.hasPrinted("listed editor,game"); }, 2000);
        }))
        return;
    if (!KWinFocusSource::isAvailable()) {
        state.SkipWithError("KWin is not on the session bus");
        return;
    }
    KWinFocusSource focus;
    if (!waitFor([&] { return focus.isWorking(); })) {
        state.SkipWithError(("KWin did not load the focus script: " + focus.problem().toStdString()).c_str());
        return;
    }
    Activation pending;
    receiver.told = [&](Clock::time_point at) {
        if (pending)
            *pending = at;
        pending.reset();
    };
    measureDesktopSwitches(state, focus, "KWin", [&](const char* appId, const Activation& activation) {
        pending = activation;
        runScript(scripts.file(appId));
    });
    for (int load = 1; load <= loads; ++load)
        scripting(QStringLiteral("unloadScript"), { QStringLiteral("vexa-bench-%1").arg(load) });
    bus.unregisterObject(QString::fromLatin1(KWinActivationReceiver::kPath));
}
BENCHMARK(BM_SwitchOnKWinFocusChange)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

/// The same switch with GNOME Shell telling the window in front through the program's extension:
/// from the moment the test's own extension activates the window as a click does (taken by it
/// inside the shell, just before, on the monotonic clock this process reads too) to the last
/// frame of the new profile sent. The D-Bus call that asks the extension is the benchmark's own
/// means of changing the focus (request_ms), not timed.
void BM_SwitchOnGnomeShellFocusChange(benchmark::State& state)
{
    if (privateBus->address().empty()) {
        state.SkipWithError("dbus-daemon did not start");
        return;
    }
    test::HeadlessCompositor::Options options;
    options.sessionBus = privateBus->address();
    options.gnomeExtensions = { VEXA_SOURCE_DIR "/extensions/gnome-shell/vexa-focus@orvane.com",
        VEXA_SOURCE_DIR "/tests/e2e/gnome/vexa-test-activate@tests.orvane.com" };
    test::HeadlessCompositor gnome(test::HeadlessCompositor::Kind::GnomeShell, options);
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto testCall = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.orvane.VexaConfig.Test"),
            QStringLiteral("/com/orvane/VexaConfig/Test"), QStringLiteral("com.orvane.VexaConfig.Test"), method);
        call.setArguments(arguments);
        return call;
    };
    if (!startDesktop(state, gnome, "GNOME Shell", [&] {
            const QDBusReply<QStringList> windows = bus.call(testCall(QStringLiteral("Windows"), {}));
            return windows.isValid() && windows.value().contains(QStringLiteral("game"))
                && windows.value().contains(QStringLiteral("editor"));
        }))
        return;
    GnomeFocusSource focus(nullptr);
    if (!waitFor([&] { return focus.isWorking(); })) {
        state.SkipWithError(("the GNOME Shell extension does not run: " + focus.problem().toStdString()).c_str());
        return;
    }
    // The shell's own answer on the window in front, through the program's extension.
    auto hasInFront = [&](const char* appId) {
        const QDBusReply<QString> focused
            = bus.call(QDBusMessage::createMethodCall(QStringLiteral("com.orvane.VexaConfig.Focus"),
                           QStringLiteral("/com/orvane/VexaConfig/Focus"),
                           QStringLiteral("com.orvane.VexaConfig.Focus"), QStringLiteral("GetFocus")),
                QDBus::Block, 10000);
        return focused.isValid() && focused.value().contains(QStringLiteral("\"wmClass\":\"%1\"").arg(appId));
    };
    measureDesktopSwitches(
        state, focus, "GNOME Shell",
        [&](const char* appId, const Activation& activation) {
            auto* reply = new QDBusPendingCallWatcher(
                bus.asyncCall(testCall(QStringLiteral("ActivateTimed"), { QString::fromLatin1(appId) })));
            QObject::connect(
                reply, &QDBusPendingCallWatcher::finished, [activation](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    const QDBusPendingReply<qint64> microseconds = *finished;
                    if (microseconds.isValid() && microseconds.value() >= 0)
                        *activation = Clock::time_point(std::chrono::microseconds(microseconds.value()));
                });
        },
        hasInFront);
}
BENCHMARK(BM_SwitchOnGnomeShellFocusChange)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

/// The budget a switch has: 100 ms from the focus change.
void BM_SwitchBudget(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(0.100);
}
BENCHMARK(BM_SwitchBudget)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PrivateSessionBus bus;
    privateBus = &bus;
    const char* push = "BM_PushProfileAlone/min_time:1.000/real_time";
    const char* budget = "BM_SwitchBudget/iterations:1/manual_time";
    std::vector<bench::Ratio> ratios {
        { "profile switch on focus change, vs push", "BM_SwitchOnFocusChange/min_time:1.000/real_time", push, 1.5 },
        { "profile switch on focus change, vs 100 ms", "BM_SwitchOnFocusChange/min_time:1.000/real_time", budget, 1.0 },
    };
    // Each desktop's row against the push alone holds what the desktop adds (its report from the
    // activation on, the source's batch; sway's row also its swaymsg request); its row against
    // 100 ms holds the budget.
    for (const auto& [desktop, name] :
        { std::pair { "sway", "Sway" }, std::pair { "KWin", "KWin" }, std::pair { "GNOME Shell", "GnomeShell" } }) {
        const std::string measured = std::string("BM_SwitchOn") + name + "FocusChange/min_time:1.000/manual_time";
        ratios.push_back(
            { std::string("profile switch on ") + desktop + "'s focus change, vs push", measured, push, 8.0 });
        ratios.push_back(
            { std::string("profile switch on ") + desktop + "'s focus change, vs 100 ms", measured, budget, 1.0 });
    }
    return vexa::bench::runAndPrintRatios(argc, argv, ratios);
}
