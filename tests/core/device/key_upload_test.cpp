#include "core/device/key_upload.h"

#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "core/macros/macro_file.h"
#include "support/macro_test_folder.h"
#include "core/device/key_filter_payload.h"
#include "core/device/service_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vexa {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kSectionAEnd = { 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 };
const Bytes kSectionBEnd = { 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 };

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

class KeyUploadTest : public test::MacroFolderTest {
protected:
    void SetUp() override
    {
        MacroFolderTest::SetUp();
        m_working = std::make_unique<ConfigData>();
        m_applied = std::make_unique<ConfigData>();
    }

    KeyAssignment& workingKey(int p) { return currentProfile(*m_working).keys[static_cast<size_t>(p)]; }
    KeyAssignment& appliedKey(int p) { return currentProfile(*m_applied).keys[static_cast<size_t>(p)]; }

    void assign(int position, const std::string& macro)
    {
        workingKey(position).ButtonFunc = kButtonFuncMacro;
        copyToField(macro, workingKey(position).MacroName);
    }

    void writeMacro(const std::string& name, const std::vector<MacroEvent>& events)
    {
        CurrentMacro macro;
        macro.name = name;
        for (size_t i = 0; i < events.size(); ++i)
            macro.events[i] = events[i];
        macro.count = static_cast<int>(events.size());
        ASSERT_TRUE(writeMacroFile(macroFolder() + name + ".ini", macro));
    }

    /// A macro file whose "Count" says `count` over a block of `events` key presses.
    void writeMacroWithCount(const std::string& name, const std::string& count, int events)
    {
        MacroEvents block {};
        for (int i = 0; i < events; ++i)
            block[static_cast<size_t>(i)] = { 1, codeOfVirtualKey(0x41) };
        const MacroEventBytes bytes = encodeMacroEvents(block);
        writeText(macroFolder() + name + ".ini", test::macroFileText(count, test::structText(bytes)));
    }

    Bytes upload() { return buildKeyUpload(macroFolder(), *m_working, *m_applied); }

    std::unique_ptr<ConfigData> m_working;
    std::unique_ptr<ConfigData> m_applied;
};

TEST_F(KeyUploadTest, WithoutMacroKeysThePayloadIsThe28ByteEnds)
{
    const Bytes expected = { 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
    // A macro function without a name and a name without the macro function are no macro keys.
    workingKey(3).ButtonFunc = kButtonFuncMacro;
    copyToField("named", workingKey(4).MacroName);
    writeMacro("named", { { 1, codeOfVirtualKey(0x41) } });
    EXPECT_EQ(upload(), expected);
}

TEST_F(KeyUploadTest, OneKeyDownAtPositionFive)
{
    writeMacro("a", { { 1, codeOfVirtualKey(0x41) } });
    assign(5, "a");
    const Bytes expected = concat({
        { 0x05, 0, 0, 0, 0x08, 0, 0, 0, 0x01, 0x00, 0x41, 0x00, 0, 0, 0, 0 },
        kSectionAEnd,
        // Position 5 is F5, virtual key 0x74.
        { 0x74, 0x00, 0x00, 0x02, 0x01, 0, 0, 0, 0x04, 0, 0, 0, 0x05, 0, 0, 0 },
        kSectionBEnd,
    });
    EXPECT_EQ(upload(), expected);
    EXPECT_EQ(appliedKey(5).ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(appliedKey(5).KeyNumber, 1);
    EXPECT_EQ(fieldText(appliedKey(5).MacroName), "a");
    // Both copies hold the compiled steps.
    EXPECT_EQ(workingKey(5).KeyInfo[0], (KeyInfoStep { KEYSTEP_KEY_DOWN, 0x41 }));
    EXPECT_EQ(appliedKey(5).KeyInfo[0], (KeyInfoStep { KEYSTEP_KEY_DOWN, 0x41 }));
}

TEST_F(KeyUploadTest, StepBytesKeepTheLow24BitsOfTheValue)
{
    writeMacro("d", { { 70000, kMacroDelayCode }, { 0x1234567, kMacroDelayCode } });
    assign(0, "d");
    const Bytes payload = upload();
    ASSERT_GE(payload.size(), 20u);
    EXPECT_EQ(Bytes(payload.begin() + 8, payload.begin() + 12), (Bytes { 0x05, 0x01, 0x70, 0x11 }));
    EXPECT_EQ(Bytes(payload.begin() + 12, payload.begin() + 16), (Bytes { 0x05, 0x23, 0x67, 0x45 }));
}

TEST_F(KeyUploadTest, MissingMacroFileTravelsWithZeroSteps)
{
    assign(0, "gone");
    const Bytes payload = upload();
    // At position 0 the empty record has the bytes of the end of section A.
    const Bytes expected
        = concat({ kSectionAEnd, kSectionAEnd, { 27, 0, 0, 2, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 }, kSectionBEnd });
    EXPECT_EQ(payload, expected);
    EXPECT_EQ(appliedKey(0).ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(appliedKey(0).KeyNumber, 0);
}

TEST_F(KeyUploadTest, CountOfMinusOneLeavesThePayloadAndTheAppliedCopyOnly)
{
    writeMacroWithCount("broken", "-1", 2);
    writeMacro("b", { { 1, codeOfVirtualKey(0x42) } });
    assign(7, "broken");
    assign(9, "b");
    const Bytes payload = upload();
    const std::optional<std::vector<MacroKeyRecord>> keys = decodeKeyFilterPayload(payload);
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ((*keys)[0].position, 9);
    EXPECT_EQ(appliedKey(7).ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(workingKey(7).ButtonFunc, kButtonFuncMacro);
}

TEST_F(KeyUploadTest, LongMacrosTravelWholeAndKeyNumberKeepsTheLow8Bits)
{
    std::vector<MacroEvent> events(300, MacroEvent { 10, kMacroDelayCode });
    writeMacro("long", events);
    assign(2, "long");
    const std::optional<std::vector<MacroKeyRecord>> keys = decodeKeyFilterPayload(upload());
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ((*keys)[0].steps.size(), 300u);
    EXPECT_EQ(appliedKey(2).KeyNumber, 300 & 0xFF);
}

TEST_F(KeyUploadTest, CountAboveTheStepsAKeyHoldsSendsOnlyThoseSteps)
{
    // A file may claim any count; the key holds 1000 steps and nothing past them is read.
    writeMacroWithCount("huge", "5000", 1000);
    assign(1, "huge");
    const Bytes payload = upload();
    const std::optional<std::vector<MacroKeyRecord>> keys = decodeKeyFilterPayload(payload);
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ((*keys)[0].steps.size(), static_cast<size_t>(kKeyInfoSteps));
    EXPECT_EQ(appliedKey(1).KeyNumber, 5000 & 0xFF);
}

TEST_F(KeyUploadTest, LargestConfigurationGivesTheLargestPayload)
{
    writeMacroWithCount("full", "1000", 1000);
    for (int p = 0; p < kKeyCount; ++p)
        assign(p, "full");
    const Bytes payload = upload();
    EXPECT_EQ(payload.size(), kMaxKeyFilterPayload);
    const std::optional<std::vector<MacroKeyRecord>> keys = decodeKeyFilterPayload(payload);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->size(), static_cast<size_t>(kKeyCount));
}

TEST_F(KeyUploadTest, RefreshMacroKeysUpdatesTheWorkingCopy)
{
    writeMacroWithCount("broken", "-1", 0);
    writeMacro("three", { { 1, codeOfVirtualKey(0x41) }, { 0, codeOfVirtualKey(0x41) }, { 5, kMacroDelayCode } });
    assign(10, "broken");
    assign(11, "three");
    refreshMacroKeys(macroFolder(), *m_working, *m_applied);
    EXPECT_EQ(workingKey(10).ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(workingKey(11).ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(workingKey(11).KeyNumber, 3);
    EXPECT_EQ(appliedKey(11).KeyInfo[2], (KeyInfoStep { KEYSTEP_DELAY, 5 }));
    EXPECT_EQ(appliedKey(11).ButtonFunc, 0); // only KeyInfo reaches the applied copy
}

} // namespace
} // namespace vexa
