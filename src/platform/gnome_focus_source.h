#pragma once

#include "core/desktop/front_window_tracker.h"
#include "platform/focus_source.h"

#include <map>
#include <memory>

class QDBusServiceWatcher;

namespace vexa {

/// Tells which window is in front on GNOME Shell through the program's small shell extension,
/// which answers GetFocus() and signals FocusChanged on the session bus with the focused window's
/// names, and nothing else. While the extension does not run, windows of X11 programs (XWayland)
/// are still followed through `fallback` where there is one.
class GnomeFocusSource : public FocusSource {
    Q_OBJECT
public:
    /// How far the extension is from running.
    enum class ExtensionState {
        Running,
        Disabled, // installed and known to the shell: enabling it starts it at once
        NeedsLogin, // installed after the shell started: the shell loads it at the next login
        NotInstalled,
    };

    /// Whether GNOME Shell runs on the session bus.
    static bool isAvailable();
    explicit GnomeFocusSource(std::unique_ptr<FocusSource> fallback, QObject* parent = nullptr);
    ~GnomeFocusSource() override;

    // FocusSource:
    QString description() const override;
    bool isWorking() const override { return m_running; }
    QString problem() const override;
    const ActiveWindow& activeWindow() const override;
    std::vector<DesktopApplication> applications() const override;

    ExtensionState extensionState() const;
    /// Asks GNOME Shell to enable the extension; a sentence for the user when it could not.
    QString enableExtension();
    /// The extension's id for the running shell's version.
    QString extensionUuid() const;

private Q_SLOTS:
    void onFocusChanged(const QString& window);

private:
    void attach();
    void detach();

    std::unique_ptr<FocusSource> m_fallback;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_running = false;
    FrontWindowTracker m_tracker;
    std::map<std::string, DesktopApplication> m_seen; // applications seen in front, by name
};

} // namespace vexa
