#pragma once

#include "core/config/profile_switching.h"
#include "core/desktop/window_identity.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexa {

/// One window as a desktop's focus source last described it.
struct TrackedWindow {
    WindowFacts facts;
    std::string title;
    bool activated = false; // the desktop says it has the focus
    bool ownWindow = false; // one of this program's windows
    bool listed = true; // an application window a task bar shows (no panel, dock, splash or tool)
};

/// Follows the windows a desktop reports in batches of events (a Wayland compositor's events up
/// to the last one read, the calls a KWin script makes in a row) and decides once per batch
/// which window is in front. Between two windows a desktop often reports for an instant that no
/// window has the focus; that instant changes nothing, so the profile of the window left never
/// flashes to the default one.
class FrontWindowTracker {
public:
    /// The window `id` now is as `window` says (added or changed).
    void windowChanged(const std::string& id, TrackedWindow window);
    /// The window `id` is gone.
    void windowClosed(const std::string& id);
    /// Every window is gone (the desktop's connection was lost).
    void clear();

    /// At the end of a batch: the window now in front when it differs from the one last reported
    /// (another window, or the same with other names); nothing when it is unchanged or when no
    /// window has the focus.
    std::optional<ActiveWindow> endBatch();

    /// The window last reported in front.
    const ActiveWindow& front() const { return m_reported; }
    /// The listed windows, not this program's, that tell their application's names.
    std::vector<const TrackedWindow*> applicationWindows() const;

private:
    std::map<std::string, TrackedWindow> m_windows;
    std::vector<std::string> m_activationOrder; // ids that became activated, the latest last
    std::string m_reportedId;
    ActiveWindow m_reported;
    bool m_hasReported = false;
};

} // namespace vexa
