#include "core/macros/macro_model.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace vexa {
namespace {

constexpr MacroEvent press(uint32_t code)
{
    return { 1, code };
}
constexpr MacroEvent release(uint32_t code)
{
    return { 0, code };
}
constexpr MacroEvent delay(int32_t ms)
{
    return { ms, kMacroDelayCode };
}

CurrentMacro macroOf(std::initializer_list<MacroEvent> events)
{
    CurrentMacro macro;
    for (const MacroEvent& event : events)
        macro.events[macro.count++] = event;
    return macro;
}

CurrentMacro fullMacro()
{
    CurrentMacro macro;
    for (int i = 0; i < kMacroEvents; ++i)
        macro.events[i] = { i + 1, 20 };
    macro.count = kMacroEvents;
    return macro;
}

std::vector<MacroEvent> inUse(const CurrentMacro& macro)
{
    return { macro.events.begin(), macro.events.begin() + macro.count };
}

// The invariant every operation keeps: nothing in use after count.
void expectTailZero(const CurrentMacro& macro)
{
    for (int i = macro.count; i < kMacroEvents; ++i)
        ASSERT_EQ(macro.events[i], MacroEvent {}) << "entry " << i << " after count " << macro.count;
}

TEST(MacroModel, FindPartnerPairsTheNearestMatchOfTheSameCode)
{
    struct Case {
        const char* what;
        CurrentMacro macro;
        int index;
        int partner;
    };
    const Case cases[] = {
        { "press finds its release", macroOf({ press(20), release(20) }), 0, 1 },
        { "release finds its press", macroOf({ press(20), release(20) }), 1, 0 },
        { "across a delay", macroOf({ press(20), delay(5), release(20) }), 0, 2 },
        { "a delay has no partner", macroOf({ press(20), delay(5), release(20) }), 1, -1 },
        { "later press pairs with the release", macroOf({ press(20), press(20), release(20) }), 2, 1 },
        { "earlier press also finds that release", macroOf({ press(20), press(20), release(20) }), 0, 2 },
        { "other code is no partner", macroOf({ press(20), release(21) }), 0, -1 },
        { "release above the press", macroOf({ release(20), press(20) }), 0, -1 },
        { "press below the release", macroOf({ release(20), press(20) }), 1, -1 },
        { "a delay of 1 ms is not a press", macroOf({ delay(1), release(kMacroDelayCode) }), 0, -1 },
        { "a delay of 0 ms is not a release", macroOf({ press(kMacroDelayCode), delay(0) }), 1, -1 },
        { "value 2 is neither press nor release", macroOf({ { 2, 20 }, release(20) }), 0, -1 },
        { "mouse button pair", macroOf({ press(240), release(240) }), 0, 1 },
        { "index below 0", macroOf({ press(20), release(20) }), -1, -1 },
        { "index at count", macroOf({ press(20), release(20) }), 2, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.macro.findPartner(c.index), c.partner) << c.what;
}

TEST(MacroModel, FindPartnerLooksOnlyAtEntriesInUse)
{
    CurrentMacro macro = macroOf({ press(20) });
    macro.events[1] = release(20); // breaks the invariant on purpose: must not be seen
    EXPECT_EQ(macro.findPartner(0), -1);
}

TEST(MacroModel, MovesNeverPassAPartnerOrTheBounds)
{
    struct Case {
        const char* what;
        CurrentMacro macro;
        int index;
        bool up;
        bool down;
    };
    const Case cases[] = {
        { "press directly above its release", macroOf({ press(20), release(20) }), 0, false, false },
        { "release directly below its press", macroOf({ press(20), release(20) }), 1, false, false },
        { "press with room below", macroOf({ press(20), delay(5), release(20) }), 0, false, true },
        { "delay between a pair", macroOf({ press(20), delay(5), release(20) }), 1, true, true },
        { "release with room above", macroOf({ press(20), delay(5), release(20) }), 2, true, false },
        { "press without release, middle", macroOf({ delay(5), press(20), delay(6) }), 1, true, false },
        { "press without release, first", macroOf({ press(20), delay(5) }), 0, false, false },
        { "release without press, last", macroOf({ delay(5), release(20) }), 1, true, false },
        { "release without press, first", macroOf({ release(20), delay(5) }), 0, false, true },
        { "delay of 1 ms moves freely", macroOf({ press(20), delay(1), release(20) }), 1, true, true },
        { "first delay", macroOf({ delay(5), press(20), release(20) }), 0, false, true },
        { "last delay", macroOf({ press(20), release(20), delay(5) }), 2, true, false },
        { "single entry", macroOf({ delay(5) }), 0, false, false },
        { "index below 0", macroOf({ delay(5), delay(6) }), -1, false, false },
        { "index at count", macroOf({ delay(5), delay(6) }), 2, false, false },
        { "empty macro", macroOf({}), 0, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.macro.canMoveUp(c.index), c.up) << c.what;
        EXPECT_EQ(c.macro.canMoveDown(c.index), c.down) << c.what;
    }
}

TEST(MacroModel, DeleteEventClosesTheGap)
{
    struct Case {
        const char* what;
        int index;
        std::vector<MacroEvent> after;
    };
    const Case cases[] = {
        { "first", 0, { delay(5), release(20) } },
        { "middle", 1, { press(20), release(20) } },
        { "last", 2, { press(20), delay(5) } },
        { "index below 0", -1, { press(20), delay(5), release(20) } },
        { "index at count", 3, { press(20), delay(5), release(20) } },
    };
    for (const Case& c : cases) {
        CurrentMacro macro = macroOf({ press(20), delay(5), release(20) });
        macro.deleteEvent(c.index);
        EXPECT_EQ(inUse(macro), c.after) << c.what;
        expectTailZero(macro);
    }
}

TEST(MacroModel, DeletingAPairLaterEntryFirstRemovesBoth)
{
    // The editor deletes a pair as: partner p of row r; the later of the two first.
    const auto deletePair = [](CurrentMacro& macro, int row) {
        const int partner = macro.findPartner(row);
        if (macro.events[row].value == 1) {
            macro.deleteEvent(partner);
            macro.deleteEvent(row);
        } else {
            macro.deleteEvent(row);
            macro.deleteEvent(partner);
        }
    };
    struct Case {
        const char* what;
        int row;
        std::vector<MacroEvent> after;
    };
    const Case cases[] = {
        { "from the press", 1, { delay(5), press(21), delay(6), release(21) } },
        { "from the release", 3, { delay(5), press(21), delay(6), release(21) } },
        { "the crossing pair", 5, { delay(5), press(20), release(20), delay(6) } },
        { "a delay alone", 0, { press(20), press(21), release(20), delay(6), release(21) } },
    };
    for (const Case& c : cases) {
        CurrentMacro macro = macroOf({ delay(5), press(20), press(21), release(20), delay(6), release(21) });
        deletePair(macro, c.row);
        EXPECT_EQ(inUse(macro), c.after) << c.what;
        expectTailZero(macro);
    }
}

TEST(MacroModel, DeleteFromAFullMacroZeroesTheLastEntry)
{
    CurrentMacro macro = fullMacro();
    macro.deleteEvent(0);
    EXPECT_EQ(macro.count, kMacroEvents - 1);
    EXPECT_EQ(macro.events[0], (MacroEvent { 2, 20 }));
    EXPECT_EQ(macro.events[kMacroEvents - 2], (MacroEvent { kMacroEvents, 20 }));
    expectTailZero(macro);
}

TEST(MacroModel, SwapExchangesOnlyAdjacentEntriesInUse)
{
    struct Case {
        const char* what;
        int i;
        int j;
        bool swapped;
    };
    const Case cases[] = {
        { "down", 0, 1, true },
        { "up", 2, 1, true },
        { "not adjacent", 0, 2, false },
        { "same entry", 1, 1, false },
        { "past count", 2, 3, false },
        { "below 0", -1, 0, false },
    };
    for (const Case& c : cases) {
        CurrentMacro macro = macroOf({ press(20), delay(5), release(20) });
        const CurrentMacro before = macro;
        EXPECT_EQ(macro.swapEvents(c.i, c.j), c.swapped) << c.what;
        if (c.swapped) {
            EXPECT_EQ(macro.events[c.i], before.events[c.j]) << c.what;
            EXPECT_EQ(macro.events[c.j], before.events[c.i]) << c.what;
        } else {
            EXPECT_EQ(inUse(macro), inUse(before)) << c.what;
        }
        expectTailZero(macro);
    }
}

TEST(MacroModel, InsertAfterShiftsTheLaterEntries)
{
    struct Case {
        const char* what;
        int index;
        bool inserted;
        std::vector<MacroEvent> after;
    };
    const Case cases[] = {
        { "after the first", 0, true, { press(20), delay(9), delay(5), release(20) } },
        { "after the last", 2, true, { press(20), delay(5), release(20), delay(9) } },
        { "index below 0", -1, false, { press(20), delay(5), release(20) } },
        { "index at count", 3, false, { press(20), delay(5), release(20) } },
    };
    for (const Case& c : cases) {
        CurrentMacro macro = macroOf({ press(20), delay(5), release(20) });
        EXPECT_EQ(macro.insertEventAfter(c.index, delay(9)), c.inserted) << c.what;
        EXPECT_EQ(inUse(macro), c.after) << c.what;
        expectTailZero(macro);
    }
}

TEST(MacroModel, AppendWritesAtCount)
{
    CurrentMacro macro;
    EXPECT_TRUE(macro.appendEvent(press(20)));
    EXPECT_TRUE(macro.appendEvent(release(20)));
    EXPECT_EQ(inUse(macro), (std::vector<MacroEvent> { press(20), release(20) }));
    expectTailZero(macro);
}

TEST(MacroModel, NothingIsWrittenPastTheLastEntry)
{
    // The recorder counts only key entries against the capacity, so delays can reach a full macro.
    CurrentMacro macro = fullMacro();
    EXPECT_FALSE(macro.appendEvent(delay(9)));
    EXPECT_FALSE(macro.insertEventAfter(0, delay(9)));
    EXPECT_FALSE(macro.insertEventAfter(kMacroEvents - 1, delay(9)));
    EXPECT_EQ(macro.count, kMacroEvents);
    EXPECT_EQ(macro.events[1], (MacroEvent { 2, 20 }));
    EXPECT_EQ(macro.events[kMacroEvents - 1], (MacroEvent { kMacroEvents, 20 }));

    // One place left: inserting at the front moves the last entry into the final slot.
    macro.deleteEvent(kMacroEvents - 1);
    EXPECT_TRUE(macro.insertEventAfter(0, delay(9)));
    EXPECT_EQ(macro.count, kMacroEvents);
    EXPECT_EQ(macro.events[1], delay(9));
    EXPECT_EQ(macro.events[kMacroEvents - 1], (MacroEvent { kMacroEvents - 1, 20 }));
}

TEST(MacroModel, CountOfALoadedMacroStopsAtCodeZeroOrTheCapacity)
{
    struct Case {
        const char* what;
        std::vector<MacroEvent> loaded;
        int count;
    };
    const Case cases[] = {
        { "empty", {}, 0 },
        { "code 0 in the middle", { press(20), release(20), press(0), press(21), release(21) }, 2 },
        { "code 0 first", { release(0), press(20) }, 0 },
        { "zero-length delay counts", { delay(0), press(20) }, 2 },
    };
    for (const Case& c : cases) {
        CurrentMacro macro;
        macro.count = 7; // whatever the previous macro had
        std::copy(c.loaded.begin(), c.loaded.end(), macro.events.begin());
        EXPECT_EQ(macro.countLoadedEvents(), c.count) << c.what;
        EXPECT_EQ(macro.count, c.count) << c.what;
        EXPECT_EQ(inUse(macro), std::vector<MacroEvent>(c.loaded.begin(), c.loaded.begin() + c.count)) << c.what;
        // What follows the cut is dropped, so an edit and save cannot bring it back.
        expectTailZero(macro);
    }
}

TEST(MacroModel, CountOfALoadedFullMacroIsTheCapacity)
{
    CurrentMacro macro = fullMacro();
    macro.count = 0;
    EXPECT_EQ(macro.countLoadedEvents(), kMacroEvents);
}

TEST(MacroModel, ClearEventsKeepsTheName)
{
    CurrentMacro macro = fullMacro();
    macro.name = "Fire";
    macro.clearEvents();
    EXPECT_EQ(macro.count, 0);
    EXPECT_EQ(macro.name, "Fire");
    expectTailZero(macro);
}

TEST(MacroModel, eventText)
{
    struct Case {
        MacroEvent event;
        const char* text;
    };
    const Case cases[] = {
        { press(21), "ESC" },
        { release(0x115), "ESC" }, // only the low 8 bits name the key
        { press(240), "Left Button" },
        { release(29), "" },
        { delay(250), "250 MS" },
        { delay(1), "1 MS" },
        { delay(-3), "-3 MS" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventText(c.event), c.text) << c.event.code << "/" << c.event.value;
}

} // namespace
} // namespace vexa
