#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vexa {

class FileAlerts;
struct ConfigData;

/// The profile export and import of the main window: the file dialogs (through the file-dialog
/// seam) around writeProfileFile and readProfileFile on the current profile of WorkingConfig.
class ProfileTransfer {
public:
    static constexpr const char* kExtension = "prf";

    /// `working` is WorkingConfig; `refresh` brings the window in line after an import; `alerts`
    /// (may be null) tells of files that could not be written or read.
    ProfileTransfer(QWidget* window, ConfigData& working, std::function<void()> refresh, FileAlerts* alerts = nullptr);

    /// Asks for a file on the desktop and writes the current profile into its [GROUP] section;
    /// nothing when cancelled. A failed write is told to the user.
    void exportProfile();
    /// Asks for an existing file on the desktop and reads its [GROUP] section into the current
    /// profile, then refreshes the window. Nothing is validated, pushed or saved; nothing happens
    /// when cancelled. A file that cannot be read or holds no profile changes nothing and is told
    /// to the user.
    void importProfile();

    /// The dialogs' filter text and their initial path (the desktop with the name "*.prf").
    static QString filter();
    static QString initialPath();

private:
    QWidget* m_window;
    ConfigData& m_working;
    std::function<void()> m_refresh;
    FileAlerts* m_alerts;
};

} // namespace vexa
