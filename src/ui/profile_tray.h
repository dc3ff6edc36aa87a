#pragma once

#include <QObject>

#include <array>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QIcon;

namespace vexa {

/// The program's icon in the desktop's system tray: its menu lists the three profiles (the
/// current one checked), "Show window" and "Quit".
class ProfileTray : public QObject {
    Q_OBJECT
public:
    explicit ProfileTray(const QIcon& icon, QObject* parent = nullptr);
    ~ProfileTray() override;

    /// Whether the desktop has a tray to show the icon in.
    static bool isAvailable();

    void setVisible(bool visible);
    bool isVisible() const;
    void setCurrentProfile(int profile);
    /// The profile entries can be chosen (false while a switch is blocked).
    void setProfilesEnabled(bool enabled);
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void profileChosen(int profile);
    void showWindowRequested();
    void quitRequested();

private:
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    std::array<QAction*, 3> m_profiles {};
};

} // namespace vexa
