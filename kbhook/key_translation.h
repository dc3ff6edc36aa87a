#pragma once

#include "core/macros/hook_events.h"

#include <cstdint>
#include <optional>

namespace vexa::kbhook {

/// A key as the recorder knows it: its Windows virtual-key code, the code macros and the keyboard
/// service carry, and whether it is one of the extended keys (the right-hand Ctrl and Alt, the
/// arrows, the keypad's Enter...).
struct VirtualKey {
    uint32_t code = 0;
    bool extended = false;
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

/// The report of `key` going down (`pressed`) or up.
constexpr HookKeyEvent keyEventOf(const VirtualKey& key, bool pressed)
{
    return { key.code, !pressed, key.extended };
}

/// The mouse button of an X11 button number (1 left, 2 middle, 3 right, 8 back, 9 forward);
/// nothing for the wheel and other buttons.
std::optional<HookMouseButton> mouseButtonOfXButton(uint32_t button);

/// The mouse button of a Linux input button code (BTN_LEFT ... BTN_EXTRA); nothing for others.
std::optional<HookMouseButton> mouseButtonOfInputButton(uint32_t code);

} // namespace vexa::kbhook
