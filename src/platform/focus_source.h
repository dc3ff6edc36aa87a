#pragma once

#include "core/config/profile_switching.h"
#include "core/desktop/front_window_tracker.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace vexa {

/// An application with a window on the desktop now: its name as the desktop knows it (the first
/// of its names), its icon (null when the desktop gives none) and every name a binding may use.
struct DesktopApplication {
    QString name;
    QIcon icon;
    std::vector<std::string> identities;
};

/// Tells which application's window is in front, as one kind of desktop tells it: the X server's
/// active-window property, a wlroots compositor's toplevel list, a KWin script, the GNOME Shell
/// extension. Each source decides once per batch of the desktop's events and never reports the
/// instant between two windows when none has the focus as a change.
class FocusSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The desktop's way this source follows, for the log and the binding field's tool tip.
    virtual QString description() const = 0;
    /// Whether the source follows the window in front now.
    virtual bool isWorking() const = 0;
    /// A sentence for the user on why the profile cannot follow the window in front now (and what
    /// would make it); empty while the source works.
    virtual QString problem() const = 0;
    /// The window in front now, as last reported.
    virtual const ActiveWindow& activeWindow() const = 0;
    /// The applications that have windows now (not this program, no panels, docks, splash
    /// screens, tool windows, notifications or windows kept out of the task bar), one entry each,
    /// in name order.
    virtual std::vector<DesktopApplication> applications() const = 0;

protected:
    /// Ends a batch of the desktop's events: the window in front, when `tracker` says it changed,
    /// is written to the log under `source` and signalled.
    void endBatch(FrontWindowTracker& tracker, const QString& source);

Q_SIGNALS:
    /// Another window came to the front, or the window in front changed its names.
    void activeWindowChanged(const vexa::ActiveWindow& window);
    /// isWorking() or problem() changed (a compositor restarted, an extension came up).
    void workingChanged();
};

/// `applications` with one entry per name (the first kept), in name order: the desktop lists
/// windows in the order they were mapped, which the user cannot see.
std::vector<DesktopApplication> uniqueApplicationsByName(std::vector<DesktopApplication> applications);

/// The applications of the windows `tracker` lists, with the icons of their desktop files.
std::vector<DesktopApplication> applicationsOf(const FrontWindowTracker& tracker);

} // namespace vexa
