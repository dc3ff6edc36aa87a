#include "core/device/key_filter_payload.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int value : values)
        out.push_back(static_cast<uint8_t>(value));
    return out;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

const std::vector<uint8_t> kSectionAEnd = bytes({ 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 });
const std::vector<uint8_t> kSectionBEnd = bytes({ 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 });

TEST(KeyFilterPayload, NoMacroKeyIsTheTwoEnds)
{
    const std::vector<uint8_t> payload = encodeKeyFilterPayload({});
    EXPECT_EQ(payload, concat({ kSectionAEnd, kSectionBEnd }));
    const auto keys = decodeKeyFilterPayload(payload);
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->empty());
}

TEST(KeyFilterPayload, OneKeyDownAtPositionFive)
{
    const std::vector<MacroKeyRecord> keys { { 5, 0x34, { { KEYSTEP_KEY_DOWN, 0x41 } } } };
    const std::vector<uint8_t> expected = concat({
        bytes({ 5, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0x41, 0, 0, 0, 0, 0 }),
        kSectionAEnd,
        bytes({ 0x34, 0, 0, 2, 1, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0 }),
        kSectionBEnd,
    });
    EXPECT_EQ(encodeKeyFilterPayload(keys), expected);
    EXPECT_EQ(decodeKeyFilterPayload(expected), keys);
}

TEST(KeyFilterPayload, DelayKeepsTwentyFourBits)
{
    const std::vector<MacroKeyRecord> keys { { 1, 0, { { KEYSTEP_DELAY, 70000 } } } };
    const std::vector<uint8_t> payload = encodeKeyFilterPayload(keys);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin() + 8, payload.begin() + 12), bytes({ 5, 0x01, 0x70, 0x11 }));
    const auto decoded = decodeKeyFilterPayload(payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0].steps[0].value, 70000u);
}

// An empty record at position 0 has the bytes of the end of section A; the length after it
// tells the two apart.
TEST(KeyFilterPayload, EmptyRecordAtPositionZeroIsNotTheEnd)
{
    const std::vector<MacroKeyRecord> keys { { 0, 0x1B, {} }, { 3, 0x31, { { KEYSTEP_KEY_UP, 0x31 } } } };
    const std::vector<uint8_t> payload = encodeKeyFilterPayload(keys);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 12), kSectionAEnd);
    EXPECT_EQ(decodeKeyFilterPayload(payload), keys);
    const std::vector<MacroKeyRecord> single { { 0, 0x1B, {} } };
    EXPECT_EQ(decodeKeyFilterPayload(encodeKeyFilterPayload(single)), single);
}

TEST(KeyFilterPayload, LargestPayloadRoundTrips)
{
    std::vector<MacroKeyRecord> keys;
    for (int position = 0; position < kKeyCount; ++position) {
        MacroKeyRecord key { position, static_cast<uint16_t>(position + 1), {} };
        for (int step = 0; step < kKeyInfoSteps; ++step)
            key.steps.push_back(
                { static_cast<uint32_t>(1 + step % 5), static_cast<uint32_t>(step * 4099 % 0x1000000) });
        keys.push_back(std::move(key));
    }
    const std::vector<uint8_t> payload = encodeKeyFilterPayload(keys);
    EXPECT_EQ(payload.size(), 418940u);
    EXPECT_EQ(decodeKeyFilterPayload(payload), keys);
}

// Each case breaks one rule of a valid two-key payload; every one is rejected whole.
TEST(KeyFilterPayload, RejectsBrokenPayloads)
{
    const std::vector<MacroKeyRecord> keys { { 2, 0x41, { { KEYSTEP_KEY_DOWN, 0x41 }, { KEYSTEP_DELAY, 10 } } },
        { 7, 0x42, { { KEYSTEP_MOUSE_DOWN, 1 } } } };
    const std::vector<uint8_t> good = encodeKeyFilterPayload(keys);
    ASSERT_TRUE(decodeKeyFilterPayload(good));
    // Offsets: record 2 at 0 (20 bytes), record 7 at 20 (16 bytes), A end at 36, B at 48, B end at 80.
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        { "position 104", 0, 104 },
        { "positions not rising", 20, 2 },
        { "body size not a multiple of 4", 4, 13 },
        { "body size too small", 4, 0 },
        { "body size past the end", 5, 0x10 },
        { "step type 0", 8, 0 },
        { "step type 6", 12, 6 },
        { "steps not ended by 0", 16, 9 },
        { "section A end broken", 40, 5 },
        { "section B byte 2 not 0", 50, 1 },
        { "section B byte 3 not 2", 51, 3 },
        { "section B word 1 not 1", 52, 2 },
        { "section B word 2 not 4", 56, 5 },
        { "section B names another position", 60, 3 },
        { "section B end broken", 88, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> broken = good;
        ASSERT_LT(c.offset, broken.size());
        ASSERT_NE(broken[c.offset], c.value);
        broken[c.offset] = c.value;
        std::string why;
        EXPECT_FALSE(decodeKeyFilterPayload(broken, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(KeyFilterPayload, RejectsWrongLengths)
{
    const std::vector<uint8_t> good = encodeKeyFilterPayload(std::vector<MacroKeyRecord> { { 2, 0x41, {} } });
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(decodeKeyFilterPayload(std::span<const uint8_t>(good).first(cut)));
    }
    std::vector<uint8_t> longer = good;
    longer.insert(longer.end(), 16, 0);
    EXPECT_FALSE(decodeKeyFilterPayload(longer));
    longer.resize(good.size() + 4);
    EXPECT_FALSE(decodeKeyFilterPayload(longer));
}

TEST(KeyFilterPayload, RejectsMoreStepsThanAKeyHolds)
{
    MacroKeyRecord key { 9, 0x41, std::vector<KeyInfoStep>(kKeyInfoSteps + 1, { KEYSTEP_KEY_DOWN, 0x41 }) };
    EXPECT_FALSE(decodeKeyFilterPayload(encodeKeyFilterPayload(std::vector<MacroKeyRecord> { key })));
    key.steps.pop_back();
    EXPECT_TRUE(decodeKeyFilterPayload(encodeKeyFilterPayload(std::vector<MacroKeyRecord> { key })));
}

} // namespace
} // namespace vexa

namespace vexa {
namespace {

// Checking alone gives the keys without their steps and refuses what a full decode refuses;
// decoding into the same vector again reuses it without leftovers of the previous payload.
TEST(KeyFilterPayload, CheckOnlyAndReuse)
{
    const std::vector<MacroKeyRecord> keys { { 2, 0x41, { { KEYSTEP_KEY_DOWN, 0x41 }, { KEYSTEP_DELAY, 10 } } },
        { 7, 0x42, { { KEYSTEP_MOUSE_DOWN, 1 } } } };
    std::vector<uint8_t> payload = encodeKeyFilterPayload(keys);
    std::vector<MacroKeyRecord> out;
    ASSERT_TRUE(decodeKeyFilterPayload(payload, out, nullptr, StepDecoding::CheckOnly));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].position, 7);
    EXPECT_EQ(out[1].virtualKey, 0x42);
    EXPECT_TRUE(out[0].steps.empty());

    ASSERT_TRUE(decodeKeyFilterPayload(payload, out, nullptr));
    EXPECT_EQ(out, keys);
    const std::vector<MacroKeyRecord> fewer { { 9, 0x43, { { KEYSTEP_KEY_UP, 0x43 } } } };
    ASSERT_TRUE(decodeKeyFilterPayload(encodeKeyFilterPayload(fewer), out, nullptr));
    EXPECT_EQ(out, fewer);

    payload[12] = 6; // the second step of the first key
    std::string why;
    EXPECT_FALSE(decodeKeyFilterPayload(payload, out, &why, StepDecoding::CheckOnly));
    EXPECT_EQ(why, "bad step type");
}

} // namespace
} // namespace vexa
