#pragma once

#include "core/config/config_model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// What the desktop tells about the window that has just come to the front.
struct ActiveWindow {
    bool present = false; // false: no window is active (the desktop itself)
    bool ownWindow = false; // one of this program's windows
    /// How the desktop knows the window's application, in UTF-8: the class's instance and class
    /// names, the desktop file id and the executable name, as far as the window gives them.
    std::vector<std::string> identities;
};

/// Why a switch has to wait.
enum class SwitchBlocker : uint8_t { None, Recording, Dragging, ModalDialog };

/// Whether the App text of a profile names this identity of a window: the whole text, without
/// regard to case (ASCII, Latin-1, Greek and Cyrillic letters). An empty App names nothing.
bool appMatches(std::u16string_view app, std::string_view identity);

/// The App text of a profile without its terminating zeros.
std::u16string_view appText(const ProfileData& profile);

/// The profile an application belongs to: the first profile whose App names one of its
/// identities; otherwise the first profile that names no application; otherwise profile 0.
int profileForApplication(const ConfigData& config, const std::vector<std::string>& identities);

/// The profile other than `profile` whose App names one of `identities`: binding them to
/// `profile` takes them from it, so that one application never brings two profiles. Nothing
/// when no other profile names them.
std::optional<int> profileBoundElsewhere(
    const ConfigData& config, int profile, const std::vector<std::string>& identities);

/// Decides when the keyboard follows the window in front: the program's own windows never switch
/// (the user edits the profile shown), a profile chosen by hand holds until another application
/// comes to the front, and nothing switches while something else owns the user's attention.
class ProfileSwitchRules {
public:
    /// The profile to switch to now that `window` is in front, or nothing to keep the current one
    /// (also when `blocker` is set: the caller asks again once it is clear).
    std::optional<int> onWindowActivated(const ActiveWindow& window, const ConfigData& config, SwitchBlocker blocker);
    /// The user chose a profile by hand while the last application seen was in front.
    void onChosenByHand();

private:
    std::string m_frontApplication; // the last application seen in front, other than ours
    bool m_held = false;
    std::string m_heldFor;
};

} // namespace vexa
