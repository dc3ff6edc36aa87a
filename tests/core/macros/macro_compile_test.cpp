#include "core/macros/macro_compile.h"

#include "support/macro_test_folder.h"
#include "core/macros/macro_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vexa {
namespace {

using test::macroFileText;
using test::structText;

constexpr KeyInfoStep kStale { 9, 9 }; // what a key held before it was compiled

// Steps compared as (type, value) pairs, which gtest prints.
using Step = std::pair<uint32_t, uint32_t>;

Step asPair(const KeyInfoStep& step)
{
    return { step.type, step.value };
}

std::vector<Step> stepsOf(const KeyInfoSteps& steps, size_t count)
{
    std::vector<Step> pairs;
    for (size_t i = 0; i < count; ++i)
        pairs.push_back(asPair(steps[i]));
    return pairs;
}

bool allZeroFrom(const KeyInfoSteps& steps, size_t first)
{
    for (size_t i = first; i < steps.size(); ++i) {
        if (steps[i].type != 0 || steps[i].value != 0)
            return false;
    }
    return true;
}

TEST(compileStep, EachEntryBecomesItsKeyboardStep)
{
    struct Case {
        MacroEvent event;
        Step step;
    };
    const Case cases[] = {
        { { 250, kMacroDelayCode }, { KEYSTEP_DELAY, 250 } },
        { { 1, kMacroDelayCode }, { KEYSTEP_DELAY, 1 } }, // a delay of 1 ms is no press
        { { -1, kMacroDelayCode }, { KEYSTEP_DELAY, 0xFFFFFFFF } }, { { 1, 21 }, { KEYSTEP_KEY_DOWN, 27 } }, // ESC
        { { 0, 21 }, { KEYSTEP_KEY_UP, 27 } }, { { 2, 21 }, { KEYSTEP_KEY_UP, 27 } }, // any value but 1 is a release
        { { 1, 116 }, { KEYSTEP_KEY_DOWN, 269 } }, // keypad Enter has a value of its own
        { { 1, 148 }, { KEYSTEP_KEY_DOWN, 177 } }, { { 1, 29 }, { KEYSTEP_KEY_DOWN, 0 } }, // in the table with value 0
        { { 1, 200 }, { KEYSTEP_KEY_DOWN, 0 } }, // not in the table
        { { 1, 0 }, { KEYSTEP_KEY_DOWN, 0 } }, { { 0, 0 }, { KEYSTEP_KEY_UP, 0 } }, // an all-zero entry
        { { 1, 240 }, { KEYSTEP_MOUSE_DOWN, 1 } }, { { 0, 240 }, { KEYSTEP_MOUSE_UP, 1 } },
        { { 1, 241 }, { KEYSTEP_MOUSE_DOWN, 2 } }, { { 1, 242 }, { KEYSTEP_MOUSE_DOWN, 4 } },
        { { 0, 243 }, { KEYSTEP_MOUSE_UP, 5 } }, { { 1, 244 }, { KEYSTEP_MOUSE_DOWN, 6 } },
        { { 1, 239 }, { KEYSTEP_KEY_DOWN, 0 } }, // just below the mouse codes
        { { 1, 245 }, { KEYSTEP_KEY_DOWN, 0 } }, // just above
    };
    for (const Case& c : cases)
        EXPECT_EQ(asPair(compileStep(c.event)), c.step) << "value " << c.event.value << ", code " << c.event.code;
}

class CompileMacroTest : public test::MacroFolderTest {
protected:
    static constexpr int kKey = 16;

    void SetUp() override
    {
        MacroFolderTest::SetUp();
        for (ConfigData* config : { m_working.get(), m_applied.get() }) {
            config->Profile = 1;
            for (ProfileData& profile : config->profiles) {
                for (KeyAssignment& key : profile.keys)
                    key.KeyInfo.fill(kStale);
            }
        }
    }

    int32_t compile(std::string_view name, int key = kKey)
    {
        return compileMacroForKey(macroFolder(), name, key, *m_working, *m_applied);
    }
    const KeyInfoSteps& workingSteps(int key = kKey) const { return m_working->profiles[1].keys[key].KeyInfo; }
    const KeyInfoSteps& appliedSteps(int key = kKey) const { return m_applied->profiles[1].keys[key].KeyInfo; }

    // Nothing but the compiled key of the current profile changed, in either copy.
    void expectOnlyTheKeyChanged(int key = kKey) const
    {
        for (const ConfigData* config : { m_working.get(), m_applied.get() }) {
            for (int p = 0; p < kProfileCount; ++p) {
                for (int k = 0; k < kKeyCount; ++k) {
                    if (p == 1 && k == key)
                        continue;
                    const KeyInfoSteps& steps = config->profiles[p].keys[k].KeyInfo;
                    ASSERT_TRUE(std::all_of(
                        steps.begin(), steps.end(), [](const KeyInfoStep& s) { return asPair(s) == asPair(kStale); }))
                        << "profile " << p << " key " << k;
                }
            }
        }
    }

    std::unique_ptr<ConfigData> m_working = std::make_unique<ConfigData>();
    std::unique_ptr<ConfigData> m_applied = std::make_unique<ConfigData>();
};

CurrentMacro macroOf(std::initializer_list<MacroEvent> events)
{
    CurrentMacro macro;
    for (const MacroEvent& event : events)
        macro.events[macro.count++] = event;
    return macro;
}

TEST_F(CompileMacroTest, KeyStepsComeFromTheFirstCountEntries)
{
    CurrentMacro delays;
    for (int i = 0; i < kMacroEvents; ++i)
        delays.events[i] = { i + 1, kMacroDelayCode };
    delays.count = kMacroEvents;
    const std::string delaysText = structText(encodeMacroEvents(delays.events));
    const CurrentMacro keys = macroOf({ { 1, 20 }, { 1, 0 }, { 0, 20 } }); // A, a code-0 entry, A up
    const std::string keysText = structText(encodeMacroEvents(keys.events));

    struct Case {
        const char* what;
        std::string count;
        std::string events;
        int32_t result;
        std::vector<Step> steps; // then zero to the end
    };
    const Case cases[] = {
        { "left button click", "2", structText(encodeMacroEvents(macroOf({ { 1, 240 }, { 0, 240 } }).events)), 2,
            { { 3, 1 }, { 4, 1 } } },
        { "a code-0 entry still compiles", "3", keysText, 3, { { 1, 65 }, { 1, 0 }, { 2, 65 } } },
        { "fewer than the entries", "1", keysText, 1, { { 1, 65 } } },
        { "Count 0", "0", keysText, 0, {} },
        { "Count -1", "-1", keysText, -1, {} },
        { "Count above 1000", "5000", delaysText, 5000, {} },
        { "Count empty", "", keysText, 0, {} },
        // The scratch entries start as zero: an unreadable block gives steps of zero entries.
        { "unreadable block", "3", keysText.substr(2), 3, { { 2, 0 }, { 2, 0 }, { 2, 0 } } },
    };
    for (const Case& c : cases) {
        writeText(macroFolder() + "m.ini", macroFileText(c.count, c.events));
        EXPECT_EQ(compile("m"), c.result) << c.what;
        const size_t stepCount = c.result > 1000 ? 1000 : c.steps.size();
        if (c.result > 1000) {
            EXPECT_EQ(asPair(workingSteps()[0]), Step(5, 1)) << c.what;
            EXPECT_EQ(asPair(workingSteps()[999]), Step(5, 1000)) << c.what;
        } else {
            EXPECT_EQ(stepsOf(workingSteps(), stepCount), c.steps) << c.what;
        }
        EXPECT_TRUE(allZeroFrom(workingSteps(), stepCount)) << c.what;
        EXPECT_EQ(stepsOf(appliedSteps(), kKeyInfoSteps), stepsOf(workingSteps(), kKeyInfoSteps)) << c.what;
        expectOnlyTheKeyChanged();
    }
}

TEST_F(CompileMacroTest, MissingFileGivesCountZeroAndNoSteps)
{
    EXPECT_EQ(compile("absent"), 0);
    EXPECT_TRUE(allZeroFrom(workingSteps(), 0));
    EXPECT_TRUE(allZeroFrom(appliedSteps(), 0));
    expectOnlyTheKeyChanged();
}

TEST_F(CompileMacroTest, UnusableNameReadsLikeAMissingFile)
{
    // A macro one folder up that a climbing name would otherwise compile.
    const CurrentMacro outside = macroOf({ { 1, 21 }, { 0, 21 } });
    ASSERT_TRUE(writeMacroFile((root() / "outside.ini").string(), outside));
    for (const char* name : { "../outside", "..", "", "/outside" }) {
        EXPECT_EQ(compile(name), 0) << name;
        EXPECT_TRUE(allZeroFrom(workingSteps(), 0)) << name;
        EXPECT_TRUE(allZeroFrom(appliedSteps(), 0)) << name;
    }
    expectOnlyTheKeyChanged();
}

TEST_F(CompileMacroTest, WrittenMacroCompilesIntoTheNamedKey)
{
    ASSERT_TRUE(
        writeMacroFile(macroFolder() + "Fire.ini", macroOf({ { 1, 21 }, { 40, kMacroDelayCode }, { 0, 21 } })));
    for (int key : { 0, 103 }) {
        EXPECT_EQ(compile("Fire", key), 3);
        EXPECT_EQ(stepsOf(workingSteps(key), 3), (std::vector<Step> { { 1, 27 }, { 5, 40 }, { 2, 27 } }));
        EXPECT_TRUE(allZeroFrom(workingSteps(key), 3));
        EXPECT_EQ(stepsOf(appliedSteps(key), kKeyInfoSteps), stepsOf(workingSteps(key), kKeyInfoSteps));
        m_working->profiles[1].keys[key].KeyInfo.fill(kStale);
        m_applied->profiles[1].keys[key].KeyInfo.fill(kStale);
    }
    expectOnlyTheKeyChanged();
}

TEST_F(CompileMacroTest, KeyOutsideTheKeyboardChangesNothing)
{
    ASSERT_TRUE(writeMacroFile(macroFolder() + "Fire.ini", macroOf({ { 1, 21 }, { 0, 21 } })));
    for (int key : { -1, kKeyCount })
        EXPECT_EQ(compile("Fire", key), 0) << key;
    expectOnlyTheKeyChanged(-1);
}

} // namespace
} // namespace vexa
