#include "core/config/key_codes.h"
#include "key_translation.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace vexa {
namespace {

using kbhook::inputButtonOfVirtualKey;
using kbhook::inputCodeOfVirtualKey;
using kbhook::virtualKeyOfInputCode;

TEST(VirtualKeyMapping, EveryVirtualKeyOfAnInputCodePlaysAsAKeyWithThatVirtualKey)
{
    int mapped = 0;
    for (uint32_t code = 0; code < 256; ++code) {
        const std::optional<kbhook::VirtualKey> key = virtualKeyOfInputCode(code);
        if (!key)
            continue;
        ++mapped;
        const std::optional<uint32_t> back = inputCodeOfVirtualKey(key->code);
        ASSERT_TRUE(back) << "input code " << code;
        EXPECT_EQ(virtualKeyOfInputCode(*back)->code, key->code) << "input code " << code;
    }
    EXPECT_GT(mapped, 100);
}

TEST(VirtualKeyMapping, KnownKeysAndTheGenericModifiers)
{
    struct Case {
        uint32_t virtualKey;
        std::optional<uint32_t> code;
    };
    const Case cases[] = {
        { 'A', KEY_A },
        { '0', KEY_0 },
        { 13, KEY_ENTER },
        { 269, KEY_KPENTER },
        { 160, KEY_LEFTSHIFT },
        { 161, KEY_RIGHTSHIFT },
        { 16, KEY_LEFTSHIFT },
        { 17, KEY_LEFTCTRL },
        { 18, KEY_LEFTALT },
        { 165, KEY_RIGHTALT },
        { 46, KEY_DELETE },
        { 177, KEY_PREVIOUSSONG },
        { 510, KEY_MUHENKAN },
        { 0, std::nullopt },
        { 3, std::nullopt },
        { 255, std::nullopt },
        { 511, std::nullopt },
        { 512, std::nullopt },
        { 0xFFFFFF, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(inputCodeOfVirtualKey(c.virtualKey), c.code) << "virtual key " << c.virtualKey;
}

TEST(VirtualKeyMapping, MouseButtonsOfTheKeyTable)
{
    // The key table's mouse buttons (codes 240..244) carry virtual keys 1, 2, 4, 5, 6.
    const uint32_t buttons[] = { BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA };
    for (uint32_t code = 240; code <= 244; ++code)
        EXPECT_EQ(inputButtonOfVirtualKey(virtualKeyOfCode(code)), buttons[code - 240]) << "key code " << code;
    for (uint32_t other : { 0u, 3u, 7u, 65u })
        EXPECT_EQ(inputButtonOfVirtualKey(other), std::nullopt) << other;
}

TEST(VirtualKeyMapping, KeysOfTheBoardPlay)
{
    // Every key code of the board whose virtual key is a real key (not the keyboard's own
    // 499/500 values and not the D-pad's 251) can be played by a macro.
    for (uint32_t code = 16; code <= 159; ++code) {
        const uint32_t virtualKey = virtualKeyOfCode(code);
        if (virtualKey == 0 || virtualKey == 499 || virtualKey == 251)
            continue;
        EXPECT_TRUE(inputCodeOfVirtualKey(virtualKey)) << "key code " << code << ", virtual key " << virtualKey;
    }
}

} // namespace
} // namespace vexa
