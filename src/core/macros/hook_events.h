#pragma once

#include <cstdint>

namespace vexa {

/// A key the hook library saw go down or up, anywhere on the desktop.
struct HookKeyEvent {
    uint32_t virtualKey = 0; // Windows virtual-key code
    bool released = false;
    bool extended = false; // the right-hand Ctrl and Alt, the arrows, the keypad's Enter...

    /// The recorder's key flag: 0 pressed, 1 extended key pressed, 128 / 129 released.
    uint32_t flag() const { return (released ? 128u : 0u) | (extended ? 1u : 0u); }
    bool operator==(const HookKeyEvent&) const = default;
};

/// The mouse buttons the hook library reports.
enum class HookMouseButton { Left, Right, Middle, Extra1, Extra2 };

/// A mouse button the hook library saw go down or up.
struct HookMouseEvent {
    HookMouseButton button = HookMouseButton::Left;
    bool released = false;

    bool operator==(const HookMouseEvent&) const = default;
};

} // namespace vexa
