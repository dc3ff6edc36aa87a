#include "key_translation.h"

#include <array>
#include <linux/input-event-codes.h>

namespace vexa::kbhook {

namespace {

struct Row {
    uint16_t inputCode;
    uint16_t virtualKey;
    bool extended;
};

// Every key of the 104-key board and the keypad, plus the media and international keys that the
// keyboard's key table knows. Keypad Enter reports 269, the table's own value for it, so that a
// recording tells it from the main Enter key.
constexpr Row KEY_ROWS[] = {
    { KEY_ESC, 27, false }, { KEY_1, '1', false }, { KEY_2, '2', false }, { KEY_3, '3', false },
    { KEY_4, '4', false }, { KEY_5, '5', false }, { KEY_6, '6', false }, { KEY_7, '7', false },
    { KEY_8, '8', false }, { KEY_9, '9', false }, { KEY_0, '0', false }, { KEY_MINUS, 189, false },
    { KEY_EQUAL, 187, false }, { KEY_BACKSPACE, 8, false }, { KEY_TAB, 9, false }, { KEY_Q, 'Q', false },
    { KEY_W, 'W', false }, { KEY_E, 'E', false }, { KEY_R, 'R', false }, { KEY_T, 'T', false },
    { KEY_Y, 'Y', false }, { KEY_U, 'U', false }, { KEY_I, 'I', false }, { KEY_O, 'O', false },
    { KEY_P, 'P', false }, { KEY_LEFTBRACE, 219, false }, { KEY_RIGHTBRACE, 221, false }, { KEY_ENTER, 13, false },
    { KEY_LEFTCTRL, 162, false }, { KEY_A, 'A', false }, { KEY_S, 'S', false }, { KEY_D, 'D', false },
    { KEY_F, 'F', false }, { KEY_G, 'G', false }, { KEY_H, 'H', false }, { KEY_J, 'J', false },
    { KEY_K, 'K', false }, { KEY_L, 'L', false }, { KEY_SEMICOLON, 186, false }, { KEY_APOSTROPHE, 222, false },
    { KEY_GRAVE, 192, false }, { KEY_LEFTSHIFT, 160, false }, { KEY_BACKSLASH, 220, false }, { KEY_Z, 'Z', false },
    { KEY_X, 'X', false }, { KEY_C, 'C', false }, { KEY_V, 'V', false }, { KEY_B, 'B', false },
    { KEY_N, 'N', false }, { KEY_M, 'M', false }, { KEY_COMMA, 188, false }, { KEY_DOT, 190, false },
    { KEY_SLASH, 191, false }, { KEY_RIGHTSHIFT, 161, false }, { KEY_KPASTERISK, 106, false },
    { KEY_LEFTALT, 164, false }, { KEY_SPACE, 32, false }, { KEY_CAPSLOCK, 20, false }, { KEY_F1, 112, false },
    { KEY_F2, 113, false }, { KEY_F3, 114, false }, { KEY_F4, 115, false }, { KEY_F5, 116, false },
    { KEY_F6, 117, false }, { KEY_F7, 118, false }, { KEY_F8, 119, false }, { KEY_F9, 120, false },
    { KEY_F10, 121, false }, { KEY_NUMLOCK, 144, true }, { KEY_SCROLLLOCK, 145, false }, { KEY_KP7, 103, false },
    { KEY_KP8, 104, false }, { KEY_KP9, 105, false }, { KEY_KPMINUS, 109, false }, { KEY_KP4, 100, false },
    { KEY_KP5, 101, false }, { KEY_KP6, 102, false }, { KEY_KPPLUS, 107, false }, { KEY_KP1, 97, false },
    { KEY_KP2, 98, false }, { KEY_KP3, 99, false }, { KEY_KP0, 96, false }, { KEY_KPDOT, 110, false },
    { KEY_102ND, 226, false }, { KEY_F11, 122, false }, { KEY_F12, 123, false }, { KEY_HENKAN, 28, false },
    { KEY_MUHENKAN, 510, false }, { KEY_KPENTER, 269, true }, { KEY_RIGHTCTRL, 163, true },
    { KEY_KPSLASH, 111, true }, { KEY_SYSRQ, 44, true }, { KEY_RIGHTALT, 165, true }, { KEY_HOME, 36, true },
    { KEY_UP, 38, true }, { KEY_PAGEUP, 33, true }, { KEY_LEFT, 37, true }, { KEY_RIGHT, 39, true },
    { KEY_END, 35, true }, { KEY_DOWN, 40, true }, { KEY_PAGEDOWN, 34, true }, { KEY_INSERT, 45, true },
    { KEY_DELETE, 46, true }, { KEY_MUTE, 173, true }, { KEY_VOLUMEDOWN, 174, true }, { KEY_VOLUMEUP, 175, true },
    { KEY_PAUSE, 19, false }, { KEY_HANGEUL, 500, false }, { KEY_LEFTMETA, 91, true }, { KEY_RIGHTMETA, 92, true },
    { KEY_COMPOSE, 93, true }, { KEY_NEXTSONG, 176, true }, { KEY_PLAYPAUSE, 179, true },
    { KEY_PREVIOUSSONG, 177, true }, { KEY_STOPCD, 178, true }, { KEY_HOMEPAGE, 172, true }, { KEY_MAIL, 180, true },
    { KEY_MEDIA, 181, true }, { KEY_F13, 124, false }, { KEY_F14, 125, false }, { KEY_F15, 126, false },
    { KEY_F16, 127, false }, { KEY_F17, 128, false }, { KEY_F18, 129, false }, { KEY_F19, 130, false },
    { KEY_F20, 131, false }, { KEY_F21, 132, false }, { KEY_F22, 133, false }, { KEY_F23, 134, false },
    { KEY_F24, 135, false },
};

constexpr size_t kInputCodeLimit = 256;

struct Entry {
    uint16_t virtualKey = 0;
    bool extended = false;
};

constexpr std::array<Entry, kInputCodeLimit> makeTable()
{
    std::array<Entry, kInputCodeLimit> table {};
    for (const Row& row : KEY_ROWS)
        table[row.inputCode] = { row.virtualKey, row.extended };
    return table;
}

constexpr std::array<Entry, kInputCodeLimit> kVirtualKeyOfInputCode = makeTable();

// Virtual keys above 255 are the keyboard's own values (269 keypad Enter, 500, 510).
constexpr size_t kVirtualKeyLimit = 512;

// The reverse table keeps the first row of each virtual key. The generic Shift, Ctrl and Alt
// keys (16, 17, 18), which a macro may carry, play as their left-hand keys.
constexpr std::array<uint16_t, kVirtualKeyLimit> makeReverseTable()
{
    std::array<uint16_t, kVirtualKeyLimit> table {};
    for (const Row& row : KEY_ROWS) {
        if (table[row.virtualKey] == 0)
            table[row.virtualKey] = row.inputCode;
    }
    table[16] = KEY_LEFTSHIFT;
    table[17] = KEY_LEFTCTRL;
    table[18] = KEY_LEFTALT;
    return table;
}

constexpr std::array<uint16_t, kVirtualKeyLimit> kInputCodeOfVirtualKey = makeReverseTable();

} // namespace

std::optional<VirtualKey> virtualKeyOfInputCode(uint32_t inputCode)
{
    if (inputCode >= kVirtualKeyOfInputCode.size())
        return std::nullopt;
    const Entry& entry = kVirtualKeyOfInputCode[inputCode];
    if (entry.virtualKey == 0)
        return std::nullopt;
    return VirtualKey { entry.virtualKey, entry.extended };
}

std::optional<uint32_t> inputCodeOfVirtualKey(uint32_t virtualKey)
{
    if (virtualKey >= kInputCodeOfVirtualKey.size() || kInputCodeOfVirtualKey[virtualKey] == 0)
        return std::nullopt;
    return kInputCodeOfVirtualKey[virtualKey];
}

std::optional<uint32_t> inputButtonOfVirtualKey(uint32_t virtualKey)
{
    switch (virtualKey) {
    case 1:
        return BTN_LEFT;
    case 2:
        return BTN_RIGHT;
    case 4:
        return BTN_MIDDLE;
    case 5:
        return BTN_SIDE;
    case 6:
        return BTN_EXTRA;
    default:
        return std::nullopt;
    }
}

std::optional<HookMouseButton> mouseButtonOfXButton(uint32_t xButton)
{
    switch (xButton) {
    case 1:
        return HookMouseButton::Left;
    case 2:
        return HookMouseButton::Middle;
    case 3:
        return HookMouseButton::Right;
    case 8:
        return HookMouseButton::Extra1;
    case 9:
        return HookMouseButton::Extra2;
    default:
        return std::nullopt; // 4..7 are the wheel
    }
}

std::optional<HookMouseButton> mouseButtonOfInputButton(uint32_t code)
{
    switch (code) {
    case BTN_LEFT:
        return HookMouseButton::Left;
    case BTN_RIGHT:
        return HookMouseButton::Right;
    case BTN_MIDDLE:
        return HookMouseButton::Middle;
    case BTN_SIDE:
        return HookMouseButton::Extra1;
    case BTN_EXTRA:
        return HookMouseButton::Extra2;
    default:
        return std::nullopt;
    }
}

} // namespace vexa::kbhook
