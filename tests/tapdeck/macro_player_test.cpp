#include "macro_player.h"
#include "tapdeck/recording_sink.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace vexa {
namespace {

using test::RecordingSink;
using test::WrittenEvent;
using namespace std::chrono_literals;

/// The player's time at `ms` milliseconds.
MacroPlayer::Time at(int64_t ms)
{
    return std::chrono::milliseconds(ms);
}

MacroKeyRecord macroKey(uint16_t virtualKey, std::vector<KeyInfoStep> steps, int position = 0)
{
    return { position, virtualKey, std::move(steps) };
}

WrittenEvent key(uint16_t code, int value, int64_t atMs)
{
    return { WrittenEvent::Keyboard, EV_KEY, code, value, atMs };
}

WrittenEvent button(uint16_t code, int value, int64_t atMs)
{
    return { WrittenEvent::Pointer, EV_KEY, code, value, atMs };
}

class MacroPlayerTest : public ::testing::Test {
protected:
    /// Advances the clock to `ms`, calling process() at every deadline on the way, as the
    /// service's loop does.
    void runUntil(int64_t ms)
    {
        while (const std::optional<MacroPlayer::Time> due = player.nextDeadline()) {
            if (*due > at(ms))
                break;
            sink.nowMs = std::max(sink.nowMs, std::chrono::duration_cast<std::chrono::milliseconds>(*due).count());
            player.process(*due);
        }
        sink.nowMs = ms;
        player.process(at(ms));
    }

    void processAt(int64_t ms)
    {
        sink.nowMs = ms;
        player.process(at(ms));
    }

    void startAt(int64_t ms, uint32_t virtualKey, bool expected = true)
    {
        sink.nowMs = ms;
        EXPECT_EQ(player.start(virtualKey, at(ms)), expected) << "virtual key " << virtualKey << " at " << ms;
    }

    RecordingSink sink;
    MacroPlayer player { sink };
};

TEST_F(MacroPlayerTest, StepsPlayAtTheirTimesWithoutWaiting)
{
    player.setMacroKeys({ macroKey('A',
        { { KEYSTEP_KEY_DOWN, 'B' }, { KEYSTEP_DELAY, 50 }, { KEYSTEP_KEY_UP, 'B' }, { KEYSTEP_MOUSE_DOWN, 1 },
            { KEYSTEP_DELAY, 0 }, { KEYSTEP_MOUSE_UP, 1 }, { KEYSTEP_DELAY, 20 }, { KEYSTEP_KEY_DOWN, 16 },
            { KEYSTEP_KEY_UP, 16 } }) });

    startAt(1000, 'A');
    // Only what is due at once was written; the rest waits for the loop.
    EXPECT_EQ(sink.events, std::vector<WrittenEvent> { key(KEY_B, 1, 1000) });
    EXPECT_EQ(player.nextDeadline(), 1050ms);
    player.process(at(1049));
    EXPECT_EQ(sink.events.size(), 1u);

    runUntil(1100);
    const std::vector<WrittenEvent> expected { key(KEY_B, 1, 1000), key(KEY_B, 0, 1050), button(BTN_LEFT, 1, 1050),
        button(BTN_LEFT, 0, 1050), key(KEY_LEFTSHIFT, 1, 1070), key(KEY_LEFTSHIFT, 0, 1070) };
    EXPECT_EQ(sink.events, expected);
    EXPECT_FALSE(player.isPlaying('A'));
    EXPECT_EQ(player.nextDeadline(), std::nullopt);
}

// A key pressed between two milliseconds plays its steps exactly its delays after the press: the
// delays are neither cut nor stretched to whole milliseconds.
TEST_F(MacroPlayerTest, DelaysCountFromTheExactMomentOfThePress)
{
    player.setMacroKeys(
        { macroKey('A', { { KEYSTEP_KEY_DOWN, 'B' }, { KEYSTEP_DELAY, 5 }, { KEYSTEP_KEY_UP, 'B' } }) });
    const MacroPlayer::Time press = 1000ms + 700us;
    ASSERT_TRUE(player.start('A', press));
    EXPECT_EQ(player.nextDeadline(), press + 5ms);
    player.process(press + 5ms - 1ns);
    EXPECT_EQ(sink.events.size(), 1u);
    player.process(press + 5ms);
    EXPECT_EQ(sink.events.size(), 2u);
    EXPECT_FALSE(player.isPlaying('A'));
}

TEST_F(MacroPlayerTest, LateWakeUpDoesNotStretchTheMacro)
{
    player.setMacroKeys({ macroKey(
        'A', { { KEYSTEP_DELAY, 50 }, { KEYSTEP_KEY_DOWN, 'C' }, { KEYSTEP_DELAY, 50 }, { KEYSTEP_KEY_UP, 'C' } }) });
    startAt(0, 'A');
    // The loop wakes 30 ms late; the next delay still counts from when the step was due.
    processAt(80);
    EXPECT_EQ(player.nextDeadline(), 100ms);
    runUntil(100);
    EXPECT_EQ(sink.events, (std::vector<WrittenEvent> { key(KEY_C, 1, 80), key(KEY_C, 0, 100) }));
}

TEST_F(MacroPlayerTest, KeyPressedAgainWhilePlayingDoesNotStartASecondCopy)
{
    player.setMacroKeys(
        { macroKey('A', { { KEYSTEP_KEY_DOWN, 'B' }, { KEYSTEP_DELAY, 100 }, { KEYSTEP_KEY_UP, 'B' } }) });
    startAt(0, 'A');
    startAt(10, 'A', false);
    startAt(99, 'A', false);
    runUntil(100);
    EXPECT_EQ(sink.events, (std::vector<WrittenEvent> { key(KEY_B, 1, 0), key(KEY_B, 0, 100) }));
    // Once it has ended, the key plays it again.
    startAt(150, 'A');
    EXPECT_EQ(sink.events.back(), key(KEY_B, 1, 150));
}

TEST_F(MacroPlayerTest, MacrosOfDifferentKeysPlaySideBySide)
{
    player.setMacroKeys(
        { macroKey('A', { { KEYSTEP_KEY_DOWN, 'X' }, { KEYSTEP_DELAY, 1000 }, { KEYSTEP_KEY_UP, 'X' } }),
            macroKey('B', { { KEYSTEP_KEY_DOWN, 'Y' }, { KEYSTEP_DELAY, 10 }, { KEYSTEP_KEY_UP, 'Y' } }, 1) });
    startAt(0, 'A');
    startAt(5, 'B');
    EXPECT_EQ(player.playingCount(), 2u);
    EXPECT_EQ(player.nextDeadline(), 15ms);
    runUntil(1000);
    const std::vector<WrittenEvent> expected { key(KEY_X, 1, 0), key(KEY_Y, 1, 5), key(KEY_Y, 0, 15),
        key(KEY_X, 0, 1000) };
    EXPECT_EQ(sink.events, expected);
}

TEST_F(MacroPlayerTest, StopReleasesWhatTheMacrosHoldDown)
{
    player.setMacroKeys({ macroKey('A',
        { { KEYSTEP_KEY_DOWN, 160 }, { KEYSTEP_MOUSE_DOWN, 2 }, { KEYSTEP_KEY_DOWN, 'Q' }, { KEYSTEP_KEY_UP, 'Q' },
            { KEYSTEP_DELAY, 5000 }, { KEYSTEP_KEY_UP, 160 } }) });
    startAt(0, 'A');
    sink.events.clear();
    player.stopAll();
    EXPECT_FALSE(player.isPlaying('A'));
    EXPECT_EQ(player.nextDeadline(), std::nullopt);
    EXPECT_EQ(sink.events, (std::vector<WrittenEvent> { key(KEY_LEFTSHIFT, 0, 0), button(BTN_RIGHT, 0, 0) }));
}

// A macro may end with a key or button still down (a file written by hand, a recording cut at
// its last entry): the end of the macro releases it.
TEST_F(MacroPlayerTest, MacroThatEndsWithAKeyDownReleasesIt)
{
    struct Case {
        const char* name;
        std::vector<KeyInfoStep> steps;
        std::vector<WrittenEvent> expected;
    };
    const Case cases[] = {
        { "a lone press", { { KEYSTEP_KEY_DOWN, 'B' } }, { key(KEY_B, 1, 0), key(KEY_B, 0, 0) } },
        { "a press after the last delay", { { KEYSTEP_DELAY, 40 }, { KEYSTEP_KEY_DOWN, 'C' } },
            { key(KEY_C, 1, 40), key(KEY_C, 0, 40) } },
        { "a press held through the last delay", { { KEYSTEP_KEY_DOWN, 'F' }, { KEYSTEP_DELAY, 30 } },
            { key(KEY_F, 1, 0), key(KEY_F, 0, 30) } },
        { "a button and a key, the key released by the macro",
            { { KEYSTEP_MOUSE_DOWN, 1 }, { KEYSTEP_KEY_DOWN, 'D' }, { KEYSTEP_DELAY, 10 }, { KEYSTEP_KEY_UP, 'D' } },
            { button(BTN_LEFT, 1, 0), key(KEY_D, 1, 0), key(KEY_D, 0, 10), button(BTN_LEFT, 0, 10) } },
        { "pressed twice, released once",
            { { KEYSTEP_KEY_DOWN, 'E' }, { KEYSTEP_KEY_DOWN, 'E' }, { KEYSTEP_KEY_UP, 'E' } },
            { key(KEY_E, 1, 0), key(KEY_E, 1, 0), key(KEY_E, 0, 0) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        player.setMacroKeys({ macroKey('A', c.steps) });
        startAt(0, 'A');
        runUntil(1000);
        EXPECT_FALSE(player.isPlaying('A'));
        EXPECT_EQ(sink.events, c.expected);
    }
}

TEST_F(MacroPlayerTest, KeyThatAnotherPlayingMacroHoldsIsReleasedWhenThatOneEnds)
{
    player.setMacroKeys({ macroKey('A', { { KEYSTEP_KEY_DOWN, 'X' }, { KEYSTEP_DELAY, 100 } }),
        macroKey('B', { { KEYSTEP_KEY_DOWN, 'X' }, { KEYSTEP_DELAY, 10 } }, 1) });
    startAt(0, 'A');
    startAt(5, 'B');
    runUntil(50);
    EXPECT_EQ(sink.events, (std::vector<WrittenEvent> { key(KEY_X, 1, 0), key(KEY_X, 1, 5) }));
    runUntil(200);
    EXPECT_EQ(sink.events.back(), key(KEY_X, 0, 100));
    EXPECT_EQ(sink.events.size(), 3u);
}

TEST_F(MacroPlayerTest, NewKeysStopTheOldMacrosAndLeaveOutKeysWithoutVirtualKey)
{
    player.setMacroKeys(
        { macroKey('A', { { KEYSTEP_KEY_DOWN, 'B' }, { KEYSTEP_DELAY, 100 }, { KEYSTEP_KEY_UP, 'B' } }) });
    startAt(0, 'A');
    player.setMacroKeys({ macroKey(0, { { KEYSTEP_KEY_DOWN, 'Z' } }), macroKey('C', {}, 1) });
    EXPECT_EQ(sink.events.back(), key(KEY_B, 0, 0)); // released when the old macro stopped
    EXPECT_FALSE(player.isMacroKey('A'));
    EXPECT_FALSE(player.isMacroKey(0));
    EXPECT_TRUE(player.isMacroKey('C'));
    // A macro without steps plays (and ends) at once.
    const size_t before = sink.events.size();
    startAt(10, 'C');
    EXPECT_FALSE(player.isPlaying('C'));
    EXPECT_EQ(sink.events.size(), before);
    EXPECT_FALSE(player.start('A', at(10)));
}

TEST_F(MacroPlayerTest, StepsWithoutAnInputCodeAreSkipped)
{
    // 0xFF and 3 (cancel) have no key; type 9 is no step type; button 7 is no mouse button.
    player.setMacroKeys({ macroKey('A',
        { { KEYSTEP_KEY_DOWN, 0xFF }, { KEYSTEP_MOUSE_DOWN, 7 }, { 9, 'B' }, { KEYSTEP_KEY_DOWN, 3 },
            { KEYSTEP_KEY_DOWN, 269 }, { KEYSTEP_KEY_UP, 269 } }) });
    startAt(0, 'A');
    EXPECT_EQ(sink.events, (std::vector<WrittenEvent> { key(KEY_KPENTER, 1, 0), key(KEY_KPENTER, 0, 0) }));
}

} // namespace
} // namespace vexa
