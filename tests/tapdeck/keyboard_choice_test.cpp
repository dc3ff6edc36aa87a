#include "keyboard_choice.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <set>

namespace vexa {
namespace {

// An enumeration as the backend could find it: power button, a keyboard, a mouse, the
// service's own output, a second keyboard, a keyboard the user may not read.
const std::vector<InputDeviceInfo> kDevices {
    { "/dev/input/event10", "Second keyboard", true, true },
    { "/dev/input/event0", "Power Button", true, false },
    { "/dev/input/event2", "Vexa Tapdeck keyboard", true, true },
    { "/dev/input/event1", "Locked keyboard", false, true },
    { "/dev/input/event3", "AT Translated Set 2 keyboard", true, true },
    { "/dev/input/event4", "Optical mouse", true, false },
};

TEST(KeyboardChoice, PicksTheRightDevice)
{
    struct Case {
        const char* what;
        std::vector<InputDeviceInfo> devices;
        std::string wanted;
        std::optional<size_t> chosen;
    };
    const Case cases[] = {
        { "lowest readable full keyboard that is not ours (event3 before event10)", kDevices, "", 4 },
        { "a named device is taken even when it is no full keyboard", kDevices, "/dev/input/event4", 5 },
        { "a named device that is missing: nothing", kDevices, "/dev/input/event9", std::nullopt },
        { "a named device that cannot be read: nothing", kDevices, "/dev/input/event1", std::nullopt },
        { "the service's own output, even named: nothing", kDevices, "/dev/input/event2", std::nullopt },
        { "only our own output and a mouse: nothing", { kDevices[2], kDevices[5] }, "", std::nullopt },
        { "empty enumeration", {}, "", std::nullopt },
        { "event numbers compare as numbers", { kDevices[0], { "/dev/input/event9", "K", true, true } }, "", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseKeyboard(c.devices, c.wanted), c.chosen) << c.what;
}

TEST(KeyboardChoice, FullKeyboardNeedsLettersDigitsAndTheMainKeys)
{
    std::set<uint32_t> keys;
    for (uint32_t code = KEY_ESC; code <= KEY_KPDOT; ++code)
        keys.insert(code);
    auto has = [&keys](uint32_t code) { return keys.contains(code); };
    EXPECT_TRUE(isFullKeyboard(has));
    for (uint32_t missing : { KEY_ESC, KEY_5, KEY_M, KEY_SPACE, KEY_ENTER, KEY_LEFTSHIFT }) {
        keys.erase(missing);
        EXPECT_FALSE(isFullKeyboard(has)) << "without " << missing;
        keys.insert(missing);
    }
    // Media remotes and power buttons have a few keys only.
    EXPECT_FALSE(isFullKeyboard([](uint32_t code) { return code == KEY_POWER || code == KEY_VOLUMEUP; }));
}

} // namespace
} // namespace vexa
