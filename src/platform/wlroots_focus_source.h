#pragma once

#include "core/desktop/front_window_tracker.h"
#include "platform/focus_source.h"

#include <map>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_array;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
class QSocketNotifier;

namespace vexa {

/// Tells which window is in front on a wlroots compositor (sway, Hyprland, labwc, river, ...)
/// through its list of toplevel windows (zwlr_foreign_toplevel_manager_v1), on a Wayland
/// connection of its own beside the one the window uses. It is driven from the event loop by the
/// connection's socket: no thread, no polling. Every window of the compositor is seen, XWayland
/// ones too, whatever platform this program's window runs on.
class WlrootsFocusSource : public FocusSource {
    Q_OBJECT
public:
    /// Connects to the compositor of $WAYLAND_DISPLAY; null when there is none or it keeps no
    /// such list.
    static std::unique_ptr<WlrootsFocusSource> connect();
    ~WlrootsFocusSource() override;

    // FocusSource:
    QString description() const override;
    bool isWorking() const override { return m_display != nullptr; }
    QString problem() const override { return m_problem; }
    const ActiveWindow& activeWindow() const override { return m_tracker.front(); }
    std::vector<DesktopApplication> applications() const override;

private:
    struct Toplevel;
    WlrootsFocusSource() = default;
    bool start();
    void readEvents();
    void endBatch();
    void disconnect(const QString& problem);

    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void onToplevel(
        void* data, zwlr_foreign_toplevel_manager_v1* manager, zwlr_foreign_toplevel_handle_v1* handle);
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
    static void onTitle(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* title);
    static void onAppId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId);
    static void onState(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* state);
    static void onDone(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    static void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::map<zwlr_foreign_toplevel_handle_v1*, std::unique_ptr<Toplevel>> m_toplevels;
    uint64_t m_nextId = 1;
    FrontWindowTracker m_tracker;
    QString m_problem;
};

} // namespace vexa
