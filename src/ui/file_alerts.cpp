#include "ui/file_alerts.h"

#include "core/config/safe_file.h"
#include "platform/dialog_seams.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace vexa {

namespace {

QString shownPath(const std::string& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
}

void nameButton(QMessageBox& box, QMessageBox::StandardButton button, const QString& text)
{
    if (QAbstractButton* shown = box.button(button))
        shown->setText(text);
}

} // namespace

FileAlerts::FileAlerts(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

QString FileAlerts::reasonText(const FileError& why)
{
    switch (why.kind) {
    case FileError::Kind::None:
        break;
    case FileError::Kind::System:
        return qt_error_string(why.code);
    case FileError::Kind::NotRegularFile:
        return tr("it is not a regular file");
    case FileError::Kind::TooLarge:
        return tr("it is larger than %1 MB, far more than any file of the program holds")
            .arg(static_cast<qulonglong>(kMaxReadFileBytes >> 20));
    case FileError::Kind::WrongContent:
        return tr("it does not hold what the program expects there");
    case FileError::Kind::UnstorableText:
        return tr("a name or value cannot be written into it");
    }
    return {};
}

void FileAlerts::prepare(QMessageBox& box, const QString& text) const
{
    // Not the main window's title: the keyboard service finds the window by that one.
    box.setWindowTitle(QCoreApplication::translate("Application", "Vexa keyboard configurator"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void FileAlerts::saveFailed(const std::string& path, const FileError& why, const QString& whatHolds)
{
    const bool told = std::any_of(m_gathered.begin(), m_gathered.end(),
        [&](const Notice& notice) { return notice.path == path && notice.why == why; });
    if (told)
        return;
    const bool first = m_gathered.empty();
    m_gathered.push_back({ path, why, whatHolds });
    // Told after the action that failed, with whatever else of it failed.
    if (first && !m_showing)
        QMetaObject::invokeMethod(this, &FileAlerts::showGathered, Qt::QueuedConnection);
}

void FileAlerts::showGathered()
{
    if (m_showing || m_gathered.empty())
        return;
    const std::vector<Notice> notices = std::exchange(m_gathered, {});
    QStringList parts;
    for (const Notice& notice : notices)
        parts << tr("Cannot save %1: %2.").arg(shownPath(notice.path), reasonText(notice.why)) + QLatin1Char('\n')
                + notice.whatHolds;
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, m_window);
    prepare(box, parts.join(QStringLiteral("\n\n")));
    m_showing = true;
    runModalDialog(box);
    m_showing = false;
    // Saves that failed while the message was shown.
    if (!m_gathered.empty())
        QMetaObject::invokeMethod(this, &FileAlerts::showGathered, Qt::QueuedConnection);
}

void FileAlerts::refused(
    const std::string& path, const FileError& why, const QString& kindOfFile, const QString& whatHolds)
{
    const QString reason
        = why.kind == FileError::Kind::WrongContent ? tr("it is not %1").arg(kindOfFile) : reasonText(why);
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, m_window);
    prepare(box, tr("Cannot open %1: %2.").arg(shownPath(path), reason) + QLatin1Char('\n') + whatHolds);
    runModalDialog(box);
}

void FileAlerts::configNotRead(const std::string& path, const FileError& why)
{
    const QString text = tr("Cannot read %1: %2.").arg(shownPath(path), reasonText(why)) + QLatin1Char('\n')
        + tr("The program starts from the default settings and leaves the file as it is: nothing is saved into it "
             "while the program runs, and you are asked before it is replaced when you close the window.");
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, m_window);
            prepare(box, text);
            runModalDialog(box);
        },
        Qt::QueuedConnection);
}

bool FileAlerts::askQuitAfterFailedSave(const std::string& path, const FileError& why)
{
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Discard | QMessageBox::Cancel, m_window);
    prepare(box,
        tr("Cannot save %1: %2.").arg(shownPath(path), reasonText(why)) + QLatin1Char('\n')
            + tr("If you quit now, the changes not saved yet are lost. Stay to make room or mend the folder, then "
                 "close the window again."));
    nameButton(box, QMessageBox::Discard, tr("&Quit Anyway"));
    nameButton(box, QMessageBox::Cancel, tr("&Stay"));
    box.setDefaultButton(QMessageBox::Cancel);
    return runModalDialog(box) == QMessageBox::Discard;
}

FileAlerts::UnreadConfigAnswer FileAlerts::askAboutUnreadConfig(const std::string& path, const FileError& why)
{
    QMessageBox box(QMessageBox::Question, QString(), QString(),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    prepare(box,
        tr("%1 could not be read when the program started (%2), so your settings were not saved into it.")
                .arg(shownPath(path), reasonText(why))
            + QLatin1Char('\n')
            + tr("Replace it with the settings of this window (what it holds now is lost), or quit and keep it as it "
                 "is?"));
    nameButton(box, QMessageBox::Save, tr("&Replace It"));
    nameButton(box, QMessageBox::Discard, tr("&Quit and Keep It"));
    nameButton(box, QMessageBox::Cancel, tr("&Stay"));
    box.setDefaultButton(QMessageBox::Cancel);
    switch (runModalDialog(box)) {
    case QMessageBox::Save:
        return UnreadConfigAnswer::Replace;
    case QMessageBox::Discard:
        return UnreadConfigAnswer::Keep;
    default:
        return UnreadConfigAnswer::Stay;
    }
}

void FileAlerts::inform(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok, m_window);
    prepare(box, text);
    runModalDialog(box);
}

} // namespace vexa
