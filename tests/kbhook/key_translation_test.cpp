#include "key_translation.h"

#include "core/config/key_codes.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <set>

namespace vexa::kbhook {
namespace {

TEST(KeyTranslation, KeysAndFlags)
{
    struct Case {
        uint32_t inputCode;
        uint32_t virtualKey;
        bool extended;
    };
    const Case cases[] = {
        { KEY_A, 65, false }, { KEY_ESC, 27, false }, { KEY_LEFTSHIFT, 160, false }, { KEY_RIGHTSHIFT, 161, false },
        { KEY_LEFTCTRL, 162, false }, { KEY_RIGHTCTRL, 163, true }, { KEY_RIGHTALT, 165, true },
        { KEY_KPENTER, 269, true }, { KEY_ENTER, 13, false }, { KEY_KP0, 96, false }, { KEY_KPSLASH, 111, true },
        { KEY_DELETE, 46, true }, { KEY_UP, 38, true }, { KEY_LEFTMETA, 91, true }, { KEY_COMPOSE, 93, true },
        { KEY_SYSRQ, 44, true }, { KEY_PAUSE, 19, false }, { KEY_MUHENKAN, 510, false },
    };
    for (const Case& c : cases) {
        const auto key = virtualKeyOfInputCode(c.inputCode);
        ASSERT_TRUE(key) << c.inputCode;
        EXPECT_EQ(key->code, c.virtualKey) << c.inputCode;
        EXPECT_EQ(key->extended, c.extended) << c.inputCode;
    }
    EXPECT_FALSE(virtualKeyOfInputCode(0));
    EXPECT_FALSE(virtualKeyOfInputCode(KEY_POWER));
    EXPECT_FALSE(virtualKeyOfInputCode(100000));

    EXPECT_EQ(keyEventOf({ 65, false }, true).flag(), 0u);
    EXPECT_EQ(keyEventOf({ 38, true }, true).flag(), 1u);
    EXPECT_EQ(keyEventOf({ 65, false }, false).flag(), 128u);
    EXPECT_EQ(keyEventOf({ 38, true }, false).flag(), 129u);
}

// Every key of the keyboard picture can be recorded: some key of the board reports the virtual
// key that the key table gives the position's key code.
TEST(KeyTranslation, EveryKeyOfTheBoardIsReachable)
{
    std::set<uint32_t> reported;
    for (uint32_t code = 0; code < 256; ++code) {
        if (const auto key = virtualKeyOfInputCode(code))
            reported.insert(key->code);
    }
    for (int position = 0; position < 104; ++position) {
        const uint32_t virtualKey = virtualKeyOfCode(codeOfPosition(position));
        if (virtualKey == 0)
            continue;
        EXPECT_TRUE(reported.count(virtualKey)) << "position " << position + 1 << " (" << keyName(codeOfPosition(position)) << ")";
    }
}

TEST(KeyTranslation, MouseButtons)
{
    // Each button as the X server numbers it and as the Linux input system names it.
    struct Case {
        uint32_t xButton;
        uint32_t inputCode;
        HookMouseButton button;
    };
    const Case cases[] = { { 1, BTN_LEFT, HookMouseButton::Left }, { 3, BTN_RIGHT, HookMouseButton::Right },
        { 2, BTN_MIDDLE, HookMouseButton::Middle }, { 8, BTN_SIDE, HookMouseButton::Extra1 },
        { 9, BTN_EXTRA, HookMouseButton::Extra2 } };
    for (const Case& c : cases) {
        EXPECT_EQ(mouseButtonOfXButton(c.xButton), c.button) << c.xButton;
        EXPECT_EQ(mouseButtonOfInputButton(c.inputCode), c.button) << c.inputCode;
    }
    for (uint32_t wheel : { 4u, 5u, 6u, 7u, 10u })
        EXPECT_FALSE(mouseButtonOfXButton(wheel));
    EXPECT_FALSE(mouseButtonOfInputButton(KEY_A));
}

} // namespace
} // namespace vexa::kbhook
