#pragma once

#include "core/desktop/front_window_tracker.h"
#include "platform/focus_source.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

class QDBusServiceWatcher;
class QTemporaryFile;

namespace vexa {

/// Tells which window is in front on KDE Plasma: a small KWin script, loaded over D-Bus at start
/// (a stale copy of an earlier run unloaded first), reports every activation and the list of
/// windows back to this program's own D-Bus connection. The script is unloaded when the source
/// goes and loaded again whenever KWin comes back on the bus (a restart). KWin 5.27 and 6.
class KWinFocusSource : public FocusSource {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.orvane.VexaConfig.KWinFocus")
public:
    /// Whether KWin runs on the session bus.
    static bool isAvailable();
    explicit KWinFocusSource(QObject* parent = nullptr);
    ~KWinFocusSource() override;

    // FocusSource:
    QString description() const override;
    bool isWorking() const override { return m_loaded; }
    QString problem() const override { return m_problem; }
    const ActiveWindow& activeWindow() const override { return m_tracker.front(); }
    std::vector<DesktopApplication> applications() const override;

public Q_SLOTS:
    // Called by the script over D-Bus, each with a JSON text.
    Q_SCRIPTABLE void activated(const QString& window);
    Q_SCRIPTABLE void windows(const QString& list);

private:
    void loadScript();
    void unloadScript();
    void setProblem(const QString& problem);
    void endBatch();

    QDBusServiceWatcher* m_kwinWatcher = nullptr;
    std::unique_ptr<QTemporaryFile> m_scriptFile;
    bool m_loaded = false;
    QString m_problem;
    std::map<std::string, TrackedWindow> m_windows; // by KWin's id
    std::string m_activeId;
    FrontWindowTracker m_tracker;
    QTimer m_batch; // the calls KWin makes in a row are one batch
    QTimer m_retry; // the next try while KWin's scripting is not there yet
    QElapsedTimer m_kwinCame; // since KWin came on the bus
};

} // namespace vexa
