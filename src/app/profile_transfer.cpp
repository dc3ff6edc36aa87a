#include "app/profile_transfer.h"

#include "app/config_model.h"
#include "app/profile_file.h"
#include "platform/dialog_seams.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace vexa {

namespace {

/// The path with ".prf" added when the name has no extension of its own.
QString withDefaultExtension(const QString& path)
{
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + QLatin1String(ProfileTransfer::kExtension);
}

} // namespace

ProfileTransfer::ProfileTransfer(QWidget* window, ConfigData& working, std::function<void()> refresh)
    : m_window(window)
    , m_working(working)
    , m_refresh(std::move(refresh))
{
}

QString ProfileTransfer::filter()
{
    return QStringLiteral("Profile File(*.prf)");
}

QString ProfileTransfer::initialPath()
{
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Many Linux homes have no desktop folder; the dialog then starts in the home folder rather
    // than creating one there.
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir())
        desktop = QDir::homePath();
    return desktop + QStringLiteral("/*.prf");
}

void ProfileTransfer::ExportProfile()
{
    const QString chosen = fileDialogs().saveFileName(m_window, QString(), initialPath(), filter());
    if (chosen.isEmpty())
        return;
    const QString path = withDefaultExtension(chosen);
    // The dialog asked about the name it was given; a file under the name with the extension
    // added has not been asked about yet.
    if (path != chosen && QFileInfo::exists(path) && !confirmReplace(path))
        return;
    WriteProfileFile(QFile::encodeName(path).toStdString(), CurrentProfile(m_working));
}

bool ProfileTransfer::confirmReplace(const QString& path) const
{
    QMessageBox question(QMessageBox::Warning, QString(),
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
        QMessageBox::Yes | QMessageBox::No, m_window);
    question.setDefaultButton(QMessageBox::No);
    return runModalDialog(question) == QMessageBox::Yes;
}

void ProfileTransfer::ImportProfile()
{
    QString chosen = fileDialogs().openFileName(m_window, QString(), initialPath(), filter());
    if (chosen.isEmpty())
        return;
    // The name may have been typed without its extension.
    if (!QFileInfo(chosen).isFile())
        chosen = withDefaultExtension(chosen);
    if (!QFileInfo(chosen).isFile())
        return;
    ReadProfileFile(QFile::encodeName(chosen).toStdString(), CurrentProfile(m_working));
    if (m_refresh)
        m_refresh();
}

} // namespace vexa
