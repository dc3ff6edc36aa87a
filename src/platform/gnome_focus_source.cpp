#include "platform/gnome_focus_source.h"

#include "platform/desktop_entries.h"
#include "system/log_categories.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <unistd.h>

namespace vexa {

namespace {

const QString kShellService = QStringLiteral("org.gnome.Shell");
const QString kFocusService = QStringLiteral("com.orvane.VexaConfig.Focus");
const QString kFocusPath = QStringLiteral("/com/orvane/VexaConfig/Focus");
const QString kFocusInterface = QStringLiteral("com.orvane.VexaConfig.Focus");
// GNOME 45 changed the extension format; each format has an id of its own.
const QString kUuidBefore45 = QStringLiteral("vexa-focus@orvane.com");
const QString kUuidFrom45 = QStringLiteral("vexa-focus-esm@orvane.com");
constexpr int kCallTimeoutMs = 3000;
// The extension states GNOME Shell reports (its ExtensionState values).
constexpr int kShellEnabled = 1;

QDBusMessage extensionsCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kShellService, QStringLiteral("/org/gnome/Shell"), QStringLiteral("org.gnome.Shell.Extensions"), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

int shellMajorVersion()
{
    QDBusInterface shell(kShellService, QStringLiteral("/org/gnome/Shell"), QStringLiteral("org.gnome.Shell"));
    return shell.property("ShellVersion").toString().section(QLatin1Char('.'), 0, 0).toInt();
}

/// The focused window as the extension tells it (an empty text: none).
TrackedWindow trackedWindow(const QJsonObject& w)
{
    TrackedWindow window;
    const bool wayland = w.value(QStringLiteral("wayland")).toBool();
    const QString wmClass = w.value(QStringLiteral("wmClass")).toString();
    const qint64 pid = w.value(QStringLiteral("pid")).toInteger();
    QString app = w.value(QStringLiteral("app")).toString();
    if (app.startsWith(QLatin1String("window:"))) // the shell's name for a window of no known application
        app.clear();
    WindowFacts facts;
    if (wayland)
        facts.appId = wmClass.toStdString();
    else
        facts.x11Class = wmClass.toStdString();
    facts.x11Instance = w.value(QStringLiteral("wmClassInstance")).toString().toStdString();
    if (facts.appId.empty())
        facts.appId = w.value(QStringLiteral("gtkApplicationId")).toString().toStdString();
    facts.desktopFile = app.toStdString();
    facts.executable = executableOfProcess(pid).toStdString();
    window.facts = withDesktopEntryNames(std::move(facts));
    window.activated = true;
    window.listed = w.value(QStringLiteral("listed")).toBool(true);
    window.ownWindow = pid == ::getpid() || isOwnApplicationId(wmClass) || isOwnApplicationId(app);
    return window;
}

} // namespace

bool GnomeFocusSource::isAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kShellService);
}

GnomeFocusSource::GnomeFocusSource(std::unique_ptr<FocusSource> fallback, QObject* parent)
    : FocusSource(parent)
    , m_fallback(std::move(fallback))
{
    if (m_fallback) {
        connect(m_fallback.get(), &FocusSource::activeWindowChanged, this, [this](const ActiveWindow& window) {
            if (!m_running)
                Q_EMIT activeWindowChanged(window);
        });
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_watcher = new QDBusServiceWatcher(kFocusService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &GnomeFocusSource::attach);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &GnomeFocusSource::detach);
    bus.connect(kFocusService, kFocusPath, kFocusInterface, QStringLiteral("FocusChanged"), this,
        SLOT(onFocusChanged(QString)));
    if (bus.interface()->isServiceRegistered(kFocusService))
        attach();
}

GnomeFocusSource::~GnomeFocusSource() = default;

QString GnomeFocusSource::description() const
{
    return tr("the GNOME Shell extension %1").arg(extensionUuid());
}

void GnomeFocusSource::attach()
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kFocusService, kFocusPath, kFocusInterface, QStringLiteral("GetFocus"));
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QString> reply = *finished;
        if (reply.isError()) {
            qCWarning(lcDesktop, "The GNOME Shell extension does not answer: %s", qPrintable(reply.error().message()));
            return;
        }
        if (!m_running)
            qCInfo(lcDesktop, "The GNOME Shell extension reports the window in front");
        m_running = true;
        Q_EMIT workingChanged();
        onFocusChanged(reply.value());
    });
}

void GnomeFocusSource::detach()
{
    m_running = false;
    m_tracker.clear();
    Q_EMIT workingChanged();
}

void GnomeFocusSource::onFocusChanged(const QString& window)
{
    m_running = true;
    const QJsonObject facts = QJsonDocument::fromJson(window.toUtf8()).object();
    if (facts.isEmpty()) {
        m_tracker.windowClosed("focus"); // no window has the focus: nothing changes
        return;
    }
    TrackedWindow focused = trackedWindow(facts);
    if (focused.listed && !focused.ownWindow) {
        std::vector<std::string> names = windowIdentities(focused.facts);
        if (!names.empty()) {
            const DesktopApplication application { QString::fromStdString(names.front()),
                desktopEntryIcon(installedDesktopEntry(
                    focused.facts.desktopFile.empty() ? focused.facts.appId : focused.facts.desktopFile)),
                names };
            m_seen[names.front()] = application;
        }
    }
    // Each window the extension reports is the one in front; one id keeps the tracker's rule.
    m_tracker.windowChanged("focus", std::move(focused));
    endBatch(m_tracker, QStringLiteral("GNOME Shell"));
}

const ActiveWindow& GnomeFocusSource::activeWindow() const
{
    if (!m_running && m_fallback)
        return m_fallback->activeWindow();
    return m_tracker.front();
}

std::vector<DesktopApplication> GnomeFocusSource::applications() const
{
    // The extension tells only the window in front: the menu offers the applications seen there.
    std::vector<DesktopApplication> found;
    for (const auto& [name, application] : m_seen)
        found.push_back(application);
    if (!m_running && m_fallback) {
        for (DesktopApplication& application : m_fallback->applications())
            found.push_back(std::move(application));
    }
    return uniqueApplicationsByName(std::move(found));
}

QString GnomeFocusSource::extensionUuid() const
{
    return shellMajorVersion() >= 45 ? kUuidFrom45 : kUuidBefore45;
}

GnomeFocusSource::ExtensionState GnomeFocusSource::extensionState() const
{
    if (m_running)
        return ExtensionState::Running;
    const QString uuid = extensionUuid();
    const QDBusReply<QVariantMap> info = extensionsCall(QStringLiteral("GetExtensionInfo"), { uuid });
    if (info.isValid() && !info.value().isEmpty())
        return info.value().value(QStringLiteral("state")).toInt() == kShellEnabled ? ExtensionState::Running
                                                                                    : ExtensionState::Disabled;
    const QString metadata = QStringLiteral("gnome-shell/extensions/%1/metadata.json").arg(uuid);
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, metadata).isEmpty())
        return ExtensionState::NeedsLogin;
    return ExtensionState::NotInstalled;
}

QString GnomeFocusSource::enableExtension()
{
    const QDBusReply<bool> enabled = extensionsCall(QStringLiteral("EnableExtension"), { extensionUuid() });
    if (!enabled.isValid())
        return tr("GNOME Shell did not enable the extension: %1").arg(enabled.error().message());
    if (!enabled.value())
        return tr("GNOME Shell refused to enable the extension %1.").arg(extensionUuid());
    Q_EMIT workingChanged();
    return {};
}

QString GnomeFocusSource::problem() const
{
    switch (extensionState()) {
    case ExtensionState::Running:
        return {};
    case ExtensionState::Disabled:
        return tr("GNOME Shell tells other programs which window is in front only through the extension %1, which is "
                  "turned off: turn it on from the application menu to let the profile follow the application.")
            .arg(extensionUuid());
    case ExtensionState::NeedsLogin:
        return tr("The GNOME Shell extension %1 was installed after you logged in: GNOME Shell loads it at your next "
                  "login. Until then choose the profile by hand.")
            .arg(extensionUuid());
    case ExtensionState::NotInstalled:
        break;
    }
    return tr("GNOME Shell tells other programs which window is in front only through the extension %1, which is not "
              "installed; choose the profile by hand.")
        .arg(extensionUuid());
}

} // namespace vexa
