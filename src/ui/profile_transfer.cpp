#include "ui/profile_transfer.h"

#include "core/config/config_model.h"
#include "core/config/profile_file.h"
#include "platform/dialog_seams.h"
#include "system/log_categories.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vexa {

ProfileTransfer::ProfileTransfer(QWidget* window, ConfigData& working, std::function<void()> refresh)
    : m_window(window)
    , m_working(working)
    , m_refresh(std::move(refresh))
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
    if (!writeProfileFile(QFile::encodeName(path).toStdString(), currentProfile(m_working)))
        qCWarning(lcStore) << "Cannot save the profile to" << path;
}

void ProfileTransfer::importProfile()
{
    QString chosen = fileDialogs().openFileName(m_window, QString(), initialPath(), filter());
    if (chosen.isEmpty())
        return;
    // The name may have been typed without its extension.
    if (!QFileInfo(chosen).isFile())
        chosen = withDefaultExtension(chosen, QLatin1String(kExtension));
    if (!QFileInfo(chosen).isFile())
        return;
    readProfileFile(QFile::encodeName(chosen).toStdString(), currentProfile(m_working));
    if (m_refresh)
        m_refresh();
}

} // namespace vexa
