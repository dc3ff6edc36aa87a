#include "key_event_router.h"
#include "tapdeck/recording_sink.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace vexa {
namespace {

using test::RecordingSink;
using test::WrittenEvent;

class KeyEventRouterTest : public ::testing::Test {
protected:
    KeyEventRouterTest()
    {
        router.onKeyStruck = [this](uint32_t virtualKey) { strikes.push_back(virtualKey); };
        // 'A' plays: B down, 100 ms, B up.
        player.setMacroKeys({ { 0, 'A', { { 1, 'B' }, { 5, 100 }, { 2, 'B' } } } });
    }

    /// A key event followed by its report, as a keyboard sends it.
    void press(uint16_t code, int value, int64_t nowMs = 0)
    {
        const MacroPlayer::Time now = std::chrono::milliseconds(nowMs);
        router.route(EV_MSC, MSC_SCAN, 0x70004, now);
        router.route(EV_KEY, code, value, now);
        router.route(EV_SYN, SYN_REPORT, 0, now);
    }

    std::vector<WrittenEvent> keyEvents() const
    {
        std::vector<WrittenEvent> keys;
        for (const WrittenEvent& event : sink.events) {
            if (event.type == EV_KEY)
                keys.push_back(event);
        }
        return keys;
    }

    RecordingSink sink;
    MacroPlayer player { sink };
    KeyEventRouter router { sink, player };
    std::vector<uint32_t> strikes;
};

TEST_F(KeyEventRouterTest, NotHoldingCountsStrikesAndPassesNothingOn)
{
    press(KEY_A, 1);
    press(KEY_A, 2); // a repeat is no new strike
    press(KEY_A, 0);
    press(KEY_KPENTER, 1);
    press(KEY_RESERVED + 0xF0, 1); // no virtual key: no strike
    EXPECT_EQ(strikes, (std::vector<uint32_t> { 'A', 269 }));
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(router.macroPlays(), 0u);
}

TEST_F(KeyEventRouterTest, HoldingPassesKeysOnAndPlaysMacroKeysInstead)
{
    router.setHolding(true);
    press(KEY_C, 1);
    press(KEY_A, 1, 10);
    press(KEY_A, 2, 40); // repeats and the release of a macro key do nothing
    press(KEY_A, 0, 50);
    press(KEY_C, 0, 60);
    const std::vector<WrittenEvent> expected {
        { WrittenEvent::PassedOn, EV_KEY, KEY_C, 1, 0 },
        { WrittenEvent::Keyboard, EV_KEY, KEY_B, 1, 0 }, // the macro's first step
        { WrittenEvent::PassedOn, EV_KEY, KEY_C, 0, 0 },
    };
    EXPECT_EQ(keyEvents(), expected);
    // Everything else of the keyboard goes on as read.
    EXPECT_EQ(sink.events.front(), (WrittenEvent { WrittenEvent::PassedOn, EV_MSC, MSC_SCAN, 0x70004, 0 }));
    EXPECT_EQ(strikes, (std::vector<uint32_t> { 'C', 'A' }));
    EXPECT_EQ(router.macroPlays(), 1u);
}

TEST_F(KeyEventRouterTest, MacroKeyAgainWhileItPlaysCountsAStrikeButNoSecondPlay)
{
    router.setHolding(true);
    press(KEY_A, 1, 0);
    press(KEY_A, 0, 5);
    press(KEY_A, 1, 20);
    EXPECT_EQ(router.macroPlays(), 1u);
    EXPECT_EQ(strikes.size(), 2u);
    player.process(std::chrono::milliseconds(100));
    press(KEY_A, 1, 120);
    EXPECT_EQ(router.macroPlays(), 2u);
}

TEST_F(KeyEventRouterTest, LettingGoReleasesHeldKeysAndStopsMacros)
{
    router.setHolding(true);
    press(KEY_LEFTCTRL, 1);
    press(KEY_A, 1);
    press(KEY_X, 1);
    press(KEY_X, 0);
    sink.events.clear();
    router.setHolding(false);
    EXPECT_FALSE(player.isPlaying('A'));
    const std::vector<WrittenEvent> released { { WrittenEvent::Keyboard, EV_KEY, KEY_B, 0, 0 },
        { WrittenEvent::Keyboard, EV_KEY, KEY_LEFTCTRL, 0, 0 } };
    EXPECT_EQ(sink.events, released);
    // Not holding, the macro key is the system's own again.
    press(KEY_A, 1);
    EXPECT_EQ(sink.events, released);
    EXPECT_EQ(router.macroPlays(), 1u);
}

} // namespace
} // namespace vexa
