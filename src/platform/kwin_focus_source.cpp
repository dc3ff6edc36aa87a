#include "platform/kwin_focus_source.h"

#include "platform/desktop_entries.h"
#include "system/log_categories.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

namespace vexa {

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kReceiverPath = QStringLiteral("/com/orvane/VexaConfig/KWinFocus");
const QString kReceiverInterface = QStringLiteral("com.orvane.VexaConfig.KWinFocus");
/// The name KWin knows the script by; one copy at a time, whatever run loaded it.
const QString kPluginName = QStringLiteral("vexa-config-focus");
/// A call to KWin that takes longer than this finds it stuck; the program does not wait on it.
constexpr int kCallTimeoutMs = 3000;
/// KWin takes its bus name before its scripting is there: a load that finds no scripting yet is
/// tried again every so often, for this long after KWin came.
constexpr int kScriptingWaitMs = 30000;
constexpr int kScriptingRetryMs = 200;

/// Whether `error` says KWin's scripting is not there yet (KWin still starting).
bool scriptingNotThereYet(const QDBusError& error)
{
    return error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownInterface
        || error.type() == QDBusError::UnknownMethod;
}

QDBusMessage scriptingCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, kScriptingPath, kScriptingInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

TrackedWindow trackedWindow(const QJsonObject& w)
{
    TrackedWindow window;
    const QString resourceClass = w.value(QStringLiteral("resourceClass")).toString();
    const QString desktopFile = w.value(QStringLiteral("desktopFileName")).toString();
    const qint64 pid = w.value(QStringLiteral("pid")).toInteger();
    WindowFacts facts;
    facts.x11Class = resourceClass.toStdString();
    facts.x11Instance = w.value(QStringLiteral("resourceName")).toString().toStdString();
    facts.desktopFile = desktopFile.toStdString();
    facts.executable = executableOfProcess(pid).toStdString();
    window.facts = withDesktopEntryNames(std::move(facts));
    window.title = w.value(QStringLiteral("caption")).toString().toStdString();
    window.listed = w.value(QStringLiteral("listed")).toBool(true);
    window.ownWindow = pid == ::getpid() || isOwnApplicationId(desktopFile) || isOwnApplicationId(resourceClass);
    return window;
}

} // namespace

bool KWinFocusSource::isAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kKWinService);
}

KWinFocusSource::KWinFocusSource(QObject* parent)
    : FocusSource(parent)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(0);
    connect(&m_batch, &QTimer::timeout, this, &KWinFocusSource::endBatch);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kScriptingRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &KWinFocusSource::loadScript);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(kReceiverPath, kReceiverInterface, this, QDBusConnection::ExportScriptableSlots)) {
        setProblem(tr("KWin cannot report the window in front to this program: %1").arg(bus.lastError().message()));
        return;
    }
    m_kwinWatcher = new QDBusServiceWatcher(kKWinService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_kwinWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        qCInfo(lcDesktop, "KWin is back on the bus: its focus script is loaded again");
        m_kwinCame.start();
        loadScript();
    });
    connect(m_kwinWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        m_retry.stop();
        m_loaded = false;
        m_windows.clear();
        m_activeId.clear();
        m_tracker.clear();
        setProblem(tr("KWin has left the session; the profile follows the application again once it is back."));
    });
    m_kwinCame.start();
    loadScript();
}

KWinFocusSource::~KWinFocusSource()
{
    unloadScript();
    QDBusConnection::sessionBus().unregisterObject(kReceiverPath);
}

QString KWinFocusSource::description() const
{
    return tr("a KWin script (KDE Plasma)");
}

void KWinFocusSource::setProblem(const QString& problem)
{
    m_problem = problem;
    if (!problem.isEmpty())
        qCWarning(lcDesktop, "%s", qPrintable(problem));
    Q_EMIT workingChanged();
}

void KWinFocusSource::loadScript()
{
    QFile source(QStringLiteral(":/kwin/focus_report.js"));
    if (!source.open(QIODevice::ReadOnly)) {
        setProblem(tr("The KWin script is missing from this program."));
        return;
    }
    QString script = QString::fromUtf8(source.readAll());
    script.replace(QStringLiteral("@SERVICE@"), QDBusConnection::sessionBus().baseService());
    script.replace(QStringLiteral("@PATH@"), kReceiverPath);
    script.replace(QStringLiteral("@INTERFACE@"), kReceiverInterface);
    // KWin reads the file when the script runs; it stays until the script is unloaded.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_scriptFile = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/vexa-kwin-focus-XXXXXX.js"));
    if (!m_scriptFile->open() || m_scriptFile->write(script.toUtf8()) < 0 || !m_scriptFile->flush()) {
        setProblem(tr("The KWin script could not be written to %1: %2")
                       .arg(m_scriptFile->fileName(), m_scriptFile->errorString()));
        return;
    }
    // A copy left by a run that ended without unloading it would report to a connection that is gone.
    const QDBusReply<bool> staleUnloaded = scriptingCall(QStringLiteral("unloadScript"), { kPluginName });
    const QDBusReply<int> id = scriptingCall(QStringLiteral("loadScript"), { m_scriptFile->fileName(), kPluginName });
    // KWin refuses a second copy of a name until the unloaded one is gone, which it does later.
    const bool tryAgain = id.isValid() ? id.value() < 0 && staleUnloaded.isValid() && staleUnloaded.value()
                                       : scriptingNotThereYet(id.error());
    if (tryAgain && m_kwinCame.elapsed() < kScriptingWaitMs) {
        m_retry.start();
        return;
    }
    if (!id.isValid() || id.value() < 0) {
        setProblem(tr("KWin did not load the script that reports the window in front: %1")
                       .arg(id.isValid() ? tr("it refused it") : id.error().message()));
        return;
    }
    // KWin 6 keeps a loaded script at /Scripting/Script<id>, KWin 5 at /<id>.
    QDBusMessage run
        = QDBusMessage::createMethodCall(kKWinService, QStringLiteral("/Scripting/Script%1").arg(id.value()),
            QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
    QDBusMessage reply = QDBusConnection::sessionBus().call(run, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        run.setArguments({});
        run = QDBusMessage::createMethodCall(kKWinService, QStringLiteral("/%1").arg(id.value()),
            QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
        reply = QDBusConnection::sessionBus().call(run, QDBus::Block, kCallTimeoutMs);
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        setProblem(tr("KWin did not run the script that reports the window in front: %1").arg(reply.errorMessage()));
        return;
    }
    m_loaded = true;
    setProblem({});
}

void KWinFocusSource::unloadScript()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    scriptingCall(QStringLiteral("unloadScript"), { kPluginName });
}

void KWinFocusSource::activated(const QString& window)
{
    if (!m_activeId.empty()) {
        const auto previous = m_windows.find(m_activeId);
        if (previous != m_windows.end()) {
            previous->second.activated = false;
            m_tracker.windowChanged(previous->first, previous->second);
        }
    }
    m_activeId.clear();
    const QJsonObject facts = QJsonDocument::fromJson(window.toUtf8()).object();
    if (!facts.isEmpty()) {
        m_activeId = facts.value(QStringLiteral("id")).toString().toStdString();
        TrackedWindow active = trackedWindow(facts);
        active.activated = true;
        m_windows[m_activeId] = active;
        m_tracker.windowChanged(m_activeId, std::move(active));
    }
    m_batch.start();
}

void KWinFocusSource::windows(const QString& list)
{
    m_windows.clear();
    m_tracker.clear();
    for (const QJsonValue value : QJsonDocument::fromJson(list.toUtf8()).array()) {
        const QJsonObject facts = value.toObject();
        const std::string id = facts.value(QStringLiteral("id")).toString().toStdString();
        TrackedWindow window = trackedWindow(facts);
        window.activated = id == m_activeId;
        m_windows[id] = window;
        m_tracker.windowChanged(id, std::move(window));
    }
    m_batch.start();
}

void KWinFocusSource::endBatch()
{
    FocusSource::endBatch(m_tracker, QStringLiteral("KWin"));
}

std::vector<DesktopApplication> KWinFocusSource::applications() const
{
    return applicationsOf(m_tracker);
}

} // namespace vexa
