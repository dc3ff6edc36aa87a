#include "ui/profile_transfer.h"

#include "core/config/config_model.h"
#include "core/config/profile_file.h"
#include "platform/dialog_seams.h"
#include "system/log_categories.h"
#include "ui/file_alerts.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vexa {

ProfileTransfer::ProfileTransfer(
    QWidget* window, ConfigData& working, std::function<void()> refresh, FileAlerts* alerts)
    : m_window(window)
    , m_working(working)
    , m_refresh(std::move(refresh))
    , m_alerts(alerts)
{
}

QString ProfileTransfer::filter()
{
    // Only the description is translated: the pattern is the dialog's.
    return QCoreApplication::translate("ProfileTransfer", "Profile File") + QStringLiteral("(*.prf)");
}

QString ProfileTransfer::initialPath()
{
    return desktopFolder() + QStringLiteral("/*.prf");
}

void ProfileTransfer::exportProfile()
{
    const QString chosen = fileDialogs().saveFileName(m_window, QString(), initialPath(), filter());
    if (chosen.isEmpty())
        return;
    const QString path = completedSavePath(m_window, chosen, QLatin1String(kExtension));
    if (path.isEmpty())
        return;
    const std::string file = QFile::encodeName(path).toStdString();
    FileError why;
    if (writeProfileFile(file, currentProfile(m_working), &why))
        return;
    qCWarning(lcStore) << "Cannot save the profile to" << path;
    if (m_alerts)
        m_alerts->saveFailed(
            file, why, QCoreApplication::translate("ProfileTransfer", "The profile was not exported."));
}

void ProfileTransfer::importProfile()
{
    QString chosen = fileDialogs().openFileName(m_window, QString(), initialPath(), filter());
    if (chosen.isEmpty())
        return;
    // The name may have been typed without its extension.
    if (!QFileInfo::exists(chosen)) {
        const QString completed = withDefaultExtension(chosen, QLatin1String(kExtension));
        if (QFileInfo::exists(completed))
            chosen = completed;
    }
    const std::string file = QFile::encodeName(chosen).toStdString();
    if (const FileError refused = readProfileFile(file, currentProfile(m_working)); refused.failed()) {
        if (m_alerts)
            m_alerts->refused(file, refused, QCoreApplication::translate("ProfileTransfer", "a profile file"),
                QCoreApplication::translate("ProfileTransfer", "The profile in the window is as it was."));
        return;
    }
    if (m_refresh)
        m_refresh();
}

} // namespace vexa
