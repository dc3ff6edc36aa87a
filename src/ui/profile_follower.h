#pragma once

#include "core/config/profile_slots.h"
#include "core/config/profile_switching.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace vexa {

class DeviceSession;

/// Makes a profile current in the session's two copies and on the keyboard: chosen by hand, or
/// following the application in front by the switching rules. Knows no widget.
class ProfileFollower : public QObject {
    Q_OBJECT
public:
    /// `blocker` says whether something the user is doing forbids a switch now.
    ProfileFollower(DeviceSession& session, std::string dataFolder, std::function<SwitchBlocker()> blocker);

    /// After start-up loaded the configuration: the current profile is in memory, and the App of
    /// all three profiles is read so that any of them can match.
    void start();

    /// The current profile's pending edits are saved and pushed as the system close does it, then
    /// `profile` becomes current, is saved and pushed. It holds until another application comes
    /// to the front.
    /// Nothing happens while a switch is blocked (a recording, a drag, a dialog).
    void chooseByHand(int profile);
    /// Whether something the user is doing forbids a switch now.
    bool isBlocked() const;
    /// Another window came to the front: switches when the rules say so, without saving the
    /// pending edits of the profile left (they stay in memory for it). A switch that must wait
    /// is asked again a moment later.
    void onActiveWindow(const vexa::ActiveWindow& window);
    /// The profiles held in memory in this run.
    const ProfileSlots& profilesInMemory() const { return m_slots; }

Q_SIGNALS:
    /// Another profile is current (both copies, config.ini and the keyboard have it).
    void profileChanged(int profile);

private:
    void switchTo(int profile);

    DeviceSession& m_session;
    std::string m_configPath;
    std::function<SwitchBlocker()> m_blocker;
    ProfileSlots m_slots;
    ProfileSwitchRules m_rules;
    ActiveWindow m_lastWindow;
    QTimer m_retry; // asks again once a switch that had to wait is no longer blocked
};

} // namespace vexa
