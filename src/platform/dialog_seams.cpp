#include "platform/dialog_seams.h"

#include <QDialog>
#include <QFileDialog>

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

} // namespace vexa
