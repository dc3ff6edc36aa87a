#pragma once

#include "core/config/file_error.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QMessageBox;
class QWidget;

namespace vexa {

/// Tells the user of files the program could not write or read: message boxes over the window,
/// in its dark look and through the dialog seam, each naming the file, the reason (the system's
/// own where it has one) and what the user still has. Failed saves are told once the action that
/// made them has finished, all of that action's together, each file and reason once.
class FileAlerts : public QObject {
    Q_OBJECT
public:
    explicit FileAlerts(QWidget* window);

    /// The reason of `why` as the user reads it after "Cannot save FILE:".
    static QString reasonText(const FileError& why);

    /// A save of `path` failed; `whatHolds` says what the user still has.
    void saveFailed(const std::string& path, const FileError& why, const QString& whatHolds);
    /// A file the user chose cannot be taken; told at once. `kindOfFile` names what the file had
    /// to be ("a profile file"), for a file of other content.
    void refused(const std::string& path, const FileError& why, const QString& kindOfFile, const QString& whatHolds);
    /// config.ini exists but could not be read at start; told once the window runs.
    void configNotRead(const std::string& path, const FileError& why);

    /// A close whose save of `path` failed: true to quit all the same, false to stay.
    bool askQuitAfterFailedSave(const std::string& path, const FileError& why);
    /// What to do at a close with the config.ini that could not be read at start.
    enum class UnreadConfigAnswer { Replace, Keep, Stay };
    UnreadConfigAnswer askAboutUnreadConfig(const std::string& path, const FileError& why);

    /// A plain message whose text can be selected and copied (a path, an address).
    void inform(const QString& text);

private:
    struct Notice {
        std::string path;
        FileError why;
        QString whatHolds;
    };
    void showGathered();
    /// A message box over the window, its text selectable.
    void prepare(QMessageBox& box, const QString& text) const;

    QWidget* m_window;
    std::vector<Notice> m_gathered; // failed saves not told yet
    bool m_showing = false;
};

} // namespace vexa
