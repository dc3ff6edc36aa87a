#pragma once

#include "core/config/profile_switching.h"

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace vexa {

/// An application with a window on the desktop now: its name as the desktop knows it (the
/// window's class) and its icon (null when the window gives none).
struct DesktopApplication {
    QString name;
    QIcon icon;
};

/// Tells which application's window is in front. On X11 (and XWayland) it watches the root
/// window's _NET_ACTIVE_WINDOW and the active window's WM_CLASS through the X server's property
/// events; nothing is polled. Where the desktop does not tell (a Wayland compositor to a native
/// Wayland client), isSupported() is false and unsupportedReason() says why, once in the log too.
class ActiveWindowWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit ActiveWindowWatcher(QObject* parent = nullptr);
    ~ActiveWindowWatcher() override;

    bool isSupported() const { return m_connection != nullptr; }
    /// A sentence for the user; empty when the active window can be watched.
    QString unsupportedReason() const { return m_reason; }

    /// The window in front now, as last read.
    const ActiveWindow& activeWindow() const { return m_active; }
    /// The applications that have windows now (not this program), one entry each, in name order.
    std::vector<DesktopApplication> applications() const;

    // QAbstractNativeEventFilter:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    /// Another window came to the front, or the window in front changed its class.
    void activeWindowChanged(const vexa::ActiveWindow& window);

private:
    void readActiveWindow();
    void watchWindow(uint32_t window);
    ActiveWindow describe(uint32_t window) const;

    void* m_connection = nullptr; // the xcb connection Qt uses; null where the desktop does not tell
    uint32_t m_root = 0;
    uint32_t m_activeId = 0;
    uint32_t m_netActiveWindow = 0;
    uint32_t m_netClientList = 0;
    uint32_t m_netWmPid = 0;
    uint32_t m_netWmIcon = 0;
    uint32_t m_gtkApplicationId = 0;
    uint32_t m_utf8String = 0;
    ActiveWindow m_active;
    QString m_reason;
};

} // namespace vexa
