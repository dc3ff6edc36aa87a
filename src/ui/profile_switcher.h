#pragma once

#include "core/config/profile_switching.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QIcon;
class QMenu;
class QWidget;

namespace vexa {

class DeviceSession;
class FocusSource;
class MainSkin;
class ProfileFollower;
class ProfileTray;

/// The three profiles of the main window: the slot buttons, the application bound to the current
/// profile, the switch that follows the application in front, and the tray icon with its menu.
/// It edits the session's two configuration copies and tells the window when the pages must
/// show another profile.
class ProfileSwitcher : public QObject {
    Q_OBJECT
public:
    /// `blocker` says whether something the user is doing forbids a switch now.
    ProfileSwitcher(QWidget* window, MainSkin& skin, DeviceSession& session, std::string dataFolder,
        std::function<SwitchBlocker()> blocker);
    ~ProfileSwitcher() override;

    /// After start-up loaded the configuration: reads the App of all three profiles, shows the
    /// current slot, starts following the window in front and shows the tray icon if wanted.
    void start(const QIcon& trayIcon);

    /// A slot button or the tray menu: the current profile's pending edits are saved and pushed,
    /// then `profile` becomes current, is saved and pushed. It holds until another application
    /// comes to the front.
    void chooseByHand(int profile);
    /// The binding control: a menu of the applications with windows now, a typed name, or none.
    void editBinding();
    /// Sets the current profile's App (cut to its field), in both copies and in config.ini. An
    /// application that another profile names (by `name` or by any of `identities`, the other names
    /// the desktop gives it) is taken from that profile, and the user is told.
    void bindApplication(const QString& name, const std::vector<std::string>& identities = {});
    /// The tray switch was clicked: TrayEnabled follows it and is saved.
    void toggleTray();

    /// Whether closing the window only hides it: the tray icon is shown.
    bool hidesToTray() const;
    FocusSource* focusSource() const { return m_focus.get(); }
    ProfileTray* tray() const { return m_tray.get(); }
    ProfileFollower& follower() { return *m_follower; }

Q_SIGNALS:
    /// Another profile is current: the pages must show it.
    void profileChanged(int profile);
    void showWindowRequested();
    void quitRequested();
    /// Something the user should read (a binding moved from another profile, a request that failed).
    void messageForUser(const QString& text);

private:
    void onProfileChanged(int profile);
    void showCurrentSlot();
    void showBinding();
    void updateTray();
    void addFocusOffer(QMenu& menu);

    QWidget* m_window;
    MainSkin& m_skin;
    DeviceSession& m_session;
    std::unique_ptr<ProfileFollower> m_follower;
    std::unique_ptr<FocusSource> m_focus;
    std::unique_ptr<ProfileTray> m_tray;
    QPointer<QMenu> m_bindingMenu;
};

} // namespace vexa
