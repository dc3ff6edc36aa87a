#include "platform/focus_source.h"

#include "platform/desktop_entries.h"
#include "system/log_categories.h"

#include <algorithm>
#include <set>

namespace vexa {

void FocusSource::endBatch(FrontWindowTracker& tracker, const QString& source)
{
    const std::optional<ActiveWindow> front = tracker.endBatch();
    if (!front)
        return;
    // At debug level, for a desktop's report to be followed when the profile does not switch.
    const ActiveWindow& window = *front;
    QStringList names;
    for (const std::string& name : window.identities)
        names << QString::fromStdString(name);
    qCDebug(lcDesktop, "%s: in front %s%s", qPrintable(source), qPrintable(names.join(QLatin1Char(','))),
        window.ownWindow ? " (this program's window)" : "");
    Q_EMIT activeWindowChanged(window);
}

std::vector<DesktopApplication> uniqueApplicationsByName(std::vector<DesktopApplication> applications)
{
    std::vector<DesktopApplication> unique;
    std::set<QString> seen;
    for (DesktopApplication& application : applications) {
        if (application.name.isEmpty() || !seen.insert(application.name.toCaseFolded()).second)
            continue;
        unique.push_back(std::move(application));
    }
    std::stable_sort(unique.begin(), unique.end(), [](const DesktopApplication& a, const DesktopApplication& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return unique;
}

std::vector<DesktopApplication> applicationsOf(const FrontWindowTracker& tracker)
{
    std::vector<DesktopApplication> found;
    for (const TrackedWindow* window : tracker.applicationWindows()) {
        const WindowFacts& facts = window->facts;
        std::vector<std::string> names = windowIdentities(facts);
        const std::string& entry
            = !facts.desktopFile.empty() ? facts.desktopFile : (!facts.appId.empty() ? facts.appId : facts.x11Class);
        found.push_back({ QString::fromStdString(names.front()), desktopEntryIcon(installedDesktopEntry(entry)),
            std::move(names) });
    }
    return uniqueApplicationsByName(std::move(found));
}

} // namespace vexa
