#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace vexa {

/// Runs modal dialogs. The program shows them with exec(); a test installs its own runner that
/// answers a dialog without a window session.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    /// Shows the dialog modally and returns its result code.
    virtual int run(QDialog& dialog) = 0;
};

/// Shows the dialog modally through the installed runner and returns its result.
int runModalDialog(QDialog& dialog);

/// Installs a runner (null: the default exec()); returns the one installed before.
DialogRunner* setDialogRunner(DialogRunner* runner);

/// The open and save file dialogs. Each returns the chosen path, or an empty string when the
/// user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
        = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
        = 0;
};

/// The installed file dialogs (by default the toolkit's own).
FileDialogs& fileDialogs();

/// Installs file dialogs (null: the toolkit's own); returns the ones installed before.
FileDialogs* setFileDialogs(FileDialogs* dialogs);

} // namespace vexa
