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

/// The folder the file dialogs open in: the desktop, or the home folder where there is none
/// (many Linux homes have no desktop folder; none is created).
QString desktopFolder();

/// `path` with "." + `extension` added when its name has no extension of its own.
QString withDefaultExtension(const QString& path, const QString& extension);

/// The file to write for the answer `chosen` of a save dialog: `chosen` with the default
/// extension added. The dialog asked about replacing only the name it returned, so a file that
/// already exists under the completed name is replaced only after a question of our own; empty
/// when the user declines.
QString completedSavePath(QWidget* parent, const QString& chosen, const QString& extension);

} // namespace vexa
