#include "core/desktop/front_window_tracker.h"

#include <algorithm>

namespace vexa {

namespace {

ActiveWindow describe(const TrackedWindow& window)
{
    ActiveWindow active;
    active.present = true;
    active.ownWindow = window.ownWindow;
    active.identities = windowIdentities(window.facts);
    return active;
}

bool sameWindow(const ActiveWindow& a, const ActiveWindow& b)
{
    return a.present == b.present && a.ownWindow == b.ownWindow && a.identities == b.identities;
}

} // namespace

void FrontWindowTracker::windowChanged(const std::string& id, TrackedWindow window)
{
    const auto known = m_windows.find(id);
    const bool wasActivated = known != m_windows.end() && known->second.activated;
    if (window.activated && !wasActivated) {
        std::erase(m_activationOrder, id);
        m_activationOrder.push_back(id);
    }
    if (!window.activated)
        std::erase(m_activationOrder, id);
    m_windows[id] = std::move(window);
}

void FrontWindowTracker::windowClosed(const std::string& id)
{
    m_windows.erase(id);
    std::erase(m_activationOrder, id);
}

void FrontWindowTracker::clear()
{
    m_windows.clear();
    m_activationOrder.clear();
}

std::optional<ActiveWindow> FrontWindowTracker::endBatch()
{
    // The window that took the focus last; a desktop with several seats may keep more than one.
    if (m_activationOrder.empty())
        return std::nullopt;
    const std::string& id = m_activationOrder.back();
    ActiveWindow front = describe(m_windows.at(id));
    if (m_hasReported && id == m_reportedId && sameWindow(front, m_reported))
        return std::nullopt;
    m_hasReported = true;
    m_reportedId = id;
    m_reported = front;
    return front;
}

std::vector<const TrackedWindow*> FrontWindowTracker::applicationWindows() const
{
    std::vector<const TrackedWindow*> found;
    for (const auto& [id, window] : m_windows) {
        if (window.listed && !window.ownWindow && !windowIdentities(window.facts).empty())
            found.push_back(&window);
    }
    return found;
}

} // namespace vexa
