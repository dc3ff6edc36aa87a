#include "platform/desktop_entries.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <map>

namespace vexa {

namespace {

/// Desktop files are a few kilobytes; a larger file is no application's.
constexpr qint64 kMaxDesktopFileSize = 256 * 1024;

DesktopEntry readDesktopEntry(const std::string& id)
{
    const std::string fileId = desktopFileId(id);
    if (fileId.empty())
        return {};
    const QString path = QStandardPaths::locate(
        QStandardPaths::ApplicationsLocation, QString::fromStdString(fileId) + QStringLiteral(".desktop"));
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || file.size() > kMaxDesktopFileSize
        || !file.open(QIODevice::ReadOnly))
        return {};
    return parseDesktopEntry(file.readAll().toStdString());
}

} // namespace

const DesktopEntry& installedDesktopEntry(const std::string& id)
{
    static std::map<std::string, DesktopEntry> entries;
    const auto found = entries.find(id);
    if (found != entries.end())
        return found->second;
    return entries.emplace(id, readDesktopEntry(id)).first->second;
}

QIcon desktopEntryIcon(const DesktopEntry& entry)
{
    if (entry.icon.empty())
        return {};
    const QString icon = QString::fromStdString(entry.icon);
    if (icon.startsWith(QLatin1Char('/')))
        return QFileInfo(icon).isFile() ? QIcon(icon) : QIcon();
    return QIcon::fromTheme(icon);
}

WindowFacts withDesktopEntryNames(WindowFacts facts)
{
    const DesktopEntry& entry = installedDesktopEntry(facts.desktopFile.empty() ? facts.appId : facts.desktopFile);
    facts.desktopEntryNames = { entry.startupWmClass, entry.program };
    return facts;
}

QString executableOfProcess(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    const QString target = QFileInfo(proc + QStringLiteral("exe")).symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).fileName();
    QFile comm(proc + QStringLiteral("comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromUtf8(comm.readAll()).trimmed();
    return {};
}

bool isOwnApplicationId(const QString& appId)
{
    if (appId.isEmpty())
        return false;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const QString& own : { QGuiApplication::desktopFileName(), QCoreApplication::applicationName(), program }) {
        if (!own.isEmpty() && appId.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return appId.compare(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), Qt::CaseInsensitive) == 0;
}

} // namespace vexa
