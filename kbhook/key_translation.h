#pragma once

#include <cstdint>
#include <optional>

namespace vexa::kbhook {

/// A key as the Windows low-level keyboard hook reported it.
struct VirtualKey {
    uint32_t code = 0;
    bool extended = false; // reported with flag bit 0
};

/// The virtual key of a Linux input key code (X11 key codes are these plus 8); nothing for keys
/// the board does not have. The keypad reports its own codes whatever the Num Lock state.
std::optional<VirtualKey> virtualKeyOfInputCode(uint32_t inputCode);

/// The Linux input key code that plays a virtual key (the reverse of virtualKeyOfInputCode);
/// nothing for virtual keys the board does not have.
std::optional<uint32_t> inputCodeOfVirtualKey(uint32_t virtualKey);

/// The Linux input button code of a mouse-button virtual key (1 left, 2 right, 4 middle, 5 and
/// 6 the side buttons); nothing for others.
std::optional<uint32_t> inputButtonOfVirtualKey(uint32_t virtualKey);

/// The WM_HOOK_KEY flag: 0/1 for a press, 128/129 for a release (bit 0: extended key).
constexpr long keyFlag(const VirtualKey& key, bool pressed)
{
    return (pressed ? 0 : 128) | (key.extended ? 1 : 0);
}

/// A mouse message and its lParam.
struct MouseMessage {
    unsigned int message = 0;
    long lParam = 0;
};

/// The message for an X11 button number (1 left, 2 middle, 3 right, 8 back, 9 forward); nothing
/// for the wheel and other buttons.
std::optional<MouseMessage> mouseMessageOfXButton(uint32_t button, bool pressed);

/// The message for a Linux input button code (BTN_LEFT ... BTN_EXTRA); nothing for others.
std::optional<MouseMessage> mouseMessageOfInputButton(uint32_t code, bool pressed);

} // namespace vexa::kbhook
