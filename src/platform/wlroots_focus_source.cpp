#include "platform/wlroots_focus_source.h"

#include "platform/desktop_entries.h"
#include "system/log_categories.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>

namespace vexa {

namespace {

/// The newest version of the toplevel list this source knows; older compositors offer less.
constexpr uint32_t kManagerVersion = 3;

} // namespace

/// One toplevel: the state being announced (applied on its "done") and its id for the tracker.
struct WlrootsFocusSource::Toplevel {
    WlrootsFocusSource* source = nullptr;
    std::string id;
    TrackedWindow pending;
};

std::unique_ptr<WlrootsFocusSource> WlrootsFocusSource::connect()
{
    std::unique_ptr<WlrootsFocusSource> source(new WlrootsFocusSource);
    if (!source->start())
        return nullptr;
    return source;
}

bool WlrootsFocusSource::start()
{
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return false;
    static const wl_registry_listener registryListener { &onGlobal, &onGlobalRemove };
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The first round trip announces the globals, the second the toplevels that exist already.
    if (wl_display_roundtrip(m_display) < 0 || !m_manager || wl_display_roundtrip(m_display) < 0) {
        disconnect({});
        return false;
    }
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &WlrootsFocusSource::readEvents);
    endBatch();
    return true;
}

WlrootsFocusSource::~WlrootsFocusSource()
{
    disconnect({});
}

QString WlrootsFocusSource::description() const
{
    return tr("the compositor's list of windows (wlroots)");
}

void WlrootsFocusSource::disconnect(const QString& problem)
{
    delete m_notifier;
    m_notifier = nullptr;
    for (auto& [handle, toplevel] : m_toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    m_toplevels.clear();
    if (m_manager)
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    m_manager = nullptr;
    if (m_registry)
        wl_registry_destroy(m_registry);
    m_registry = nullptr;
    if (m_display)
        wl_display_disconnect(m_display);
    m_display = nullptr;
    m_tracker.clear();
    if (!problem.isEmpty()) {
        m_problem = problem;
        qCWarning(lcDesktop, "%s", qPrintable(problem));
        Q_EMIT workingChanged();
    }
}

void WlrootsFocusSource::readEvents()
{
    // Everything the socket holds now is one batch: the events of one focus change arrive together.
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0
        || (wl_display_flush(m_display) < 0 && errno != EAGAIN)) {
        disconnect(tr("The compositor closed the connection that told which window is in front (%1); the profile no "
                      "longer follows the application until the program starts again.")
                       .arg(QString::fromLocal8Bit(std::strerror(wl_display_get_error(m_display)))));
        return;
    }
    endBatch();
}

void WlrootsFocusSource::endBatch()
{
    FocusSource::endBatch(m_tracker, QStringLiteral("wlroots"));
}

std::vector<DesktopApplication> WlrootsFocusSource::applications() const
{
    return applicationsOf(m_tracker);
}

void WlrootsFocusSource::onGlobal(
    void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* self = static_cast<WlrootsFocusSource*>(data);
    if (self->m_manager || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0)
        return;
    static const zwlr_foreign_toplevel_manager_v1_listener managerListener { &onToplevel, &onFinished };
    self->m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(self->m_manager, &managerListener, self);
}

void WlrootsFocusSource::onGlobalRemove(void*, wl_registry*, uint32_t) { }

void WlrootsFocusSource::onToplevel(
    void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
{
    auto* self = static_cast<WlrootsFocusSource*>(data);
    static const zwlr_foreign_toplevel_handle_v1_listener handleListener {
        &onTitle, &onAppId, [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}, // output_enter
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}, // output_leave
        &onState, &onDone, &onClosed,
        [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}, // parent
    };
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->source = self;
    toplevel->id = std::to_string(self->m_nextId++);
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, toplevel.get());
    self->m_toplevels[handle] = std::move(toplevel);
}

void WlrootsFocusSource::onFinished(void* data, zwlr_foreign_toplevel_manager_v1*)
{
    auto* self = static_cast<WlrootsFocusSource*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(self->m_manager);
    self->m_manager = nullptr;
}

void WlrootsFocusSource::onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title)
{
    static_cast<Toplevel*>(data)->pending.title = title;
}

void WlrootsFocusSource::onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->pending.facts = withDesktopEntryNames(WindowFacts { {}, {}, appId, {}, {}, {} });
    toplevel->pending.ownWindow = isOwnApplicationId(QString::fromUtf8(appId));
}

void WlrootsFocusSource::onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->pending.activated = false;
    const auto* values = static_cast<const uint32_t*>(state->data);
    for (size_t i = 0; i < state->size / sizeof(uint32_t); ++i) {
        if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
            toplevel->pending.activated = true;
    }
}

void WlrootsFocusSource::onDone(void* data, zwlr_foreign_toplevel_handle_v1*)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->source->m_tracker.windowChanged(toplevel->id, toplevel->pending);
}

void WlrootsFocusSource::onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    WlrootsFocusSource* self = toplevel->source;
    self->m_tracker.windowClosed(toplevel->id);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    self->m_toplevels.erase(handle); // destroys `toplevel`
}

} // namespace vexa
