#include "platform/dialog_seams.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace vexa {

namespace {

class ExecRunner : public DialogRunner {
public:
    int run(QDialog& dialog) override { return dialog.exec(); }
};

class ToolkitFileDialogs : public FileDialogs {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    }
};

ExecRunner g_execRunner;
ToolkitFileDialogs g_toolkitDialogs;
DialogRunner* g_runner = &g_execRunner;
FileDialogs* g_fileDialogs = &g_toolkitDialogs;

} // namespace

int runModalDialog(QDialog& dialog)
{
    return g_runner->run(dialog);
}

DialogRunner* setDialogRunner(DialogRunner* runner)
{
    DialogRunner* previous = g_runner == &g_execRunner ? nullptr : g_runner;
    g_runner = runner ? runner : &g_execRunner;
    return previous;
}

FileDialogs& fileDialogs()
{
    return *g_fileDialogs;
}

FileDialogs* setFileDialogs(FileDialogs* dialogs)
{
    FileDialogs* previous = g_fileDialogs == &g_toolkitDialogs ? nullptr : g_fileDialogs;
    g_fileDialogs = dialogs ? dialogs : &g_toolkitDialogs;
    return previous;
}

QString desktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir())
        return QDir::homePath();
    return desktop;
}

QString withDefaultExtension(const QString& path, const QString& extension)
{
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

QString completedSavePath(QWidget* parent, const QString& chosen, const QString& extension)
{
    const QString path = withDefaultExtension(chosen, extension);
    if (path == chosen || !QFileInfo::exists(path))
        return path;
    QMessageBox question(QMessageBox::Warning, QString(),
        QCoreApplication::translate("FileDialogs", "%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
        QMessageBox::Yes | QMessageBox::No, parent);
    question.setDefaultButton(QMessageBox::No);
    return runModalDialog(question) == QMessageBox::Yes ? path : QString();
}

} // namespace vexa
