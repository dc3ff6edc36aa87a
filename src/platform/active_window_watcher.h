#pragma once

#include "platform/focus_source.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <vector>

namespace vexa {

/// Tells which application's window is in front on X11 (and of XWayland windows): it watches the
/// root window's _NET_ACTIVE_WINDOW and the active window's WM_CLASS through the X server's
/// property events; nothing is polled. Works only where Qt itself talks to an X server.
class ActiveWindowWatcher : public FocusSource, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit ActiveWindowWatcher(QObject* parent = nullptr);
    ~ActiveWindowWatcher() override;

    // FocusSource:
    QString description() const override;
    bool isWorking() const override { return m_connection != nullptr; }
    QString problem() const override { return m_reason; }
    const ActiveWindow& activeWindow() const override { return m_active; }
    std::vector<DesktopApplication> applications() const override;

    // QAbstractNativeEventFilter:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void readActiveWindow();
    void watchWindow(uint32_t window);
    ActiveWindow describe(uint32_t window) const;
    /// Whether a task bar would show the window: no panel, dock, desktop, splash screen, tool
    /// window or notification, and not kept out of the task bar.
    bool isApplicationWindow(uint32_t window) const;

    void* m_connection = nullptr; // the xcb connection Qt uses; null where the desktop does not tell
    uint32_t m_root = 0;
    uint32_t m_activeId = 0;
    uint32_t m_netActiveWindow = 0;
    uint32_t m_netClientList = 0;
    uint32_t m_netWmPid = 0;
    uint32_t m_netWmIcon = 0;
    uint32_t m_gtkApplicationId = 0;
    uint32_t m_utf8String = 0;
    uint32_t m_netWmWindowType = 0;
    uint32_t m_netWmState = 0;
    uint32_t m_skipTaskbar = 0;
    std::vector<uint32_t> m_unlistedTypes; // _NET_WM_WINDOW_TYPE values of windows no task bar shows
    ActiveWindow m_active;
    QString m_reason;
};

} // namespace vexa
