#include "core/config/key_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace vexa {
namespace {

TEST(KeyCodes, KeyNameUsesLowByteAndIsEmptyWithoutEntry)
{
    struct Case {
        uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        { 21, "ESC" }, { 0x115, "ESC" }, { 23, "(MuHenkan)" }, { 39, "Hanguel(Korean)" }, { 84, "\\" },
        { 78, "$/}(102W)" }, { 101, "NA" }, { 135, "Profile" }, { 240, "Left Button" }, { 244, "X Button2" },
        { 29, "" }, { 31, "" }, { 126, "" }, { 200, "" }, { 0, "" }, { 15, "" }, { 245, "" }, { 255, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyName(c.code), c.name) << c.code;
}

TEST(KeyCodes, VirtualKeyLookupsTakeTheFirstMatchingPair)
{
    EXPECT_EQ(virtualKeyOfCode(148), 177u);
    EXPECT_EQ(virtualKeyOfCode(147), 177u);
    EXPECT_EQ(virtualKeyOfCode(200), 0u);
    EXPECT_EQ(virtualKeyOfCode(23), 510u);
    EXPECT_EQ(virtualKeyOfCode(116), 269u); // keypad Enter has a value of our own
    EXPECT_EQ(virtualKeyOfCode(16), 192u);
    EXPECT_EQ(virtualKeyOfCode(159), 251u);

    EXPECT_EQ(codeOfVirtualKey(177), 147);
    EXPECT_EQ(codeOfVirtualKey(0), 29);
    EXPECT_EQ(codeOfVirtualKey(176), 0);
    EXPECT_EQ(codeOfVirtualKey(65), 20); // "A"
    EXPECT_EQ(codeOfVirtualKey(499), 31);
}

TEST(KeyCodes, MouseButtonsMapBothWays)
{
    const uint32_t buttons[] = { 1, 2, 4, 5, 6 };
    for (uint8_t code = 240; code <= 244; ++code) {
        EXPECT_EQ(virtualKeyOfCode(code), buttons[code - 240]);
        EXPECT_EQ(codeOfVirtualKey(buttons[code - 240]), code);
    }
}

TEST(KeyCodes, PositionsAndCodes)
{
    EXPECT_EQ(codeOfPosition(0), 21); // ESC
    EXPECT_EQ(codeOfPosition(96), 23); // key 97: MuHenkan
    EXPECT_EQ(virtualKeyOfCode(codeOfPosition(96)), 510u);
    EXPECT_EQ(keyName(codeOfPosition(96)), "(MuHenkan)");
    EXPECT_EQ(codeOfPosition(104), 31);
    EXPECT_EQ(keyName(codeOfPosition(104)), "");
    EXPECT_EQ(codeOfPosition(105), 39);
    EXPECT_EQ(codeOfPosition(-1), 0);
    EXPECT_EQ(codeOfPosition(106), 0);

    EXPECT_EQ(positionOfCode(21), 0);
    EXPECT_EQ(positionOfCode(39), 105);
    EXPECT_EQ(positionOfCode(29), -1);
    EXPECT_EQ(positionOfCode(240), -1);
}

TEST(KeyCodes, EveryPositionHasADistinctCodeThatMapsBack)
{
    std::set<uint8_t> seen;
    for (int position = 0; position < kPositionCount; ++position) {
        const uint8_t code = codeOfPosition(position);
        EXPECT_TRUE(seen.insert(code).second) << "position " << position;
        EXPECT_EQ(positionOfCode(code), position);
        if (position < 104) {
            EXPECT_FALSE(keyName(code).empty()) << "position " << position;
        }
    }
}

} // namespace
} // namespace vexa
