#pragma once

#include "core/config/config_model.h"

#include <array>

namespace vexa {

class SkinnedPushButton;

/// The profile row, shown on every page. The slots, the application field and the tray switch are
/// optional: a skin that does not place them leaves them null.
struct ProfileControls {
    SkinnedPushButton* importProfile = nullptr;
    SkinnedPushButton* exportProfile = nullptr;
    SkinnedPushButton* reset = nullptr;
    std::array<SkinnedPushButton*, kProfileCount> profileSlots {};
    SkinnedPushButton* application = nullptr; // the application bound to the current profile
    SkinnedPushButton* traySwitch = nullptr; // whether closing the window leaves the program in the tray
};

} // namespace vexa
