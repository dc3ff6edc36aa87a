#include "core/config/config_model.h"

#include "core/config/utf16_text.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>

namespace vexa {
namespace {

// A ConfigData is about 2.5 MB: tests keep it on the heap.
std::unique_ptr<ConfigData> makeConfig()
{
    auto config = std::make_unique<ConfigData>();
    setInitialValues(*config);
    return config;
}

TEST(ConfigModel, InitialValuesAreAllBitsSet)
{
    auto config = makeConfig();
    EXPECT_EQ(config->reserved, 0);
    EXPECT_EQ(config->Profile, -1);
    EXPECT_EQ(config->OSDEnabled, -1);
    for (const ProfileData& profile : config->profiles) {
        EXPECT_EQ(profile.LedColor, 0xFFFFFFFFu);
        EXPECT_EQ(profile.LEDState[4], -1);
        EXPECT_EQ(profile.KeyColor[105], -1);
        EXPECT_EQ(profile.App[0], u'\0');
        for (const KeyAssignment& key : profile.keys) {
            EXPECT_EQ(key.ButtonFunc, 0xFF);
            EXPECT_EQ(key.KeyNumber, 0xFF);
            EXPECT_EQ(key.KeyInfo[0].type, 0u);
            EXPECT_EQ(key.MacroName[0], u'\0');
        }
    }
}

TEST(ConfigModel, ValidationReplacesOutOfRangeValues)
{
    struct Case {
        const char* field;
        void (*set)(ProfileData&, int32_t);
        int32_t (*get)(const ProfileData&);
        int32_t in;
        int32_t out;
    };
#define FIELD(name) #name, [](ProfileData& p, int32_t v) { p.name = v; }, [](const ProfileData& p) { return p.name; }
    const Case cases[] = {
        { FIELD(LedSpeed), 0, 3 },
        { FIELD(LedSpeed), 6, 3 },
        { FIELD(LedSpeed), 5, 5 },
        { FIELD(LedIntensity), -5, 255 },
        { FIELD(LedIntensity), 0, 0 },
        { FIELD(LedIntensity), 256, 255 },
        { FIELD(LedAlpha), 149, 0 },
        { FIELD(LedAlpha), 148, 148 },
        { FIELD(LedStyle), 10, 0 },
        { FIELD(LedStyle), 9, 9 },
        { FIELD(LedStyle), -1, 0 },
        { FIELD(LedDirect), 6, 3 },
        { FIELD(LedDirect), 0, 0 },
        { FIELD(LedStage), 5, 3 },
        { FIELD(LedStage), -1, 3 },
        { FIELD(LedStage), 0, 0 },
        { FIELD(WinKey), 2, 0 },
        { FIELD(WinKey), 1, 1 },
        { FIELD(ColorIndex), 99, 99 }, // not validated
    };
#undef FIELD
    for (const Case& c : cases) {
        auto config = makeConfig();
        config->Profile = 0;
        validateConfig(*config);
        c.set(config->profiles[1], c.in);
        validateConfig(*config);
        EXPECT_EQ(c.get(config->profiles[1]), c.out) << c.field << " = " << c.in;
    }
}

TEST(ConfigModel, ValidationOfStatesSettingsAndKeys)
{
    auto config = makeConfig();
    config->Profile = 3;
    config->TrayEnabled = 2;
    config->OSDEnabled = 0;
    ProfileData& profile = config->profiles[0];
    profile.FlashState = { 0, 5, -1, 9, 0 };
    profile.LEDState = { 0, 3, 0, 0, 7 };
    profile.keys[0].ButtonFunc = 5;
    profile.keys[1].ButtonFunc = 17;
    profile.keys[2].ButtonFunc = 0;
    profile.LedColor = 0xFFFFFFFFu;
    validateConfig(*config);

    EXPECT_EQ(config->Profile, 0);
    EXPECT_EQ(config->TrayEnabled, 1);
    EXPECT_EQ(config->OSDEnabled, 0);
    EXPECT_EQ(profile.FlashState, (std::array<int32_t, 5> { 1, 1, 1, 1, 4 }));
    EXPECT_EQ(profile.LEDState, (std::array<int32_t, 5> { 1, 3, 3, 4, 4 }));
    EXPECT_EQ(profile.keys[0].ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(profile.keys[1].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(profile.keys[2].ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(profile.keys[3].ButtonFunc, kButtonFuncNone); // 0xFF: never set
    EXPECT_EQ(profile.keys[3].KeyNumber, 0xFF); // not validated
    EXPECT_EQ(profile.LedColor, 0xFFFFFFFFu); // not validated
    EXPECT_EQ(profile.KeyColor[0], -1);
}

TEST(ConfigModel, ResetMakesEveryKeyPlainAndRestoresDefaults)
{
    auto config = makeConfig();
    config->Profile = 1;
    ProfileData& profile = config->profiles[1];
    profile.keys[7].ButtonFunc = kButtonFuncMacro;
    profile.keys[7].KeyInfo[3] = { 5, 100 };
    copyToField("Fire", profile.keys[7].MacroName);
    copyToField("game.exe", profile.App);
    resetProfileToDefaults(*config, 1);

    EXPECT_EQ(profile.LedStage, 3);
    EXPECT_EQ(profile.LEDState, kDefaultLedState);
    EXPECT_EQ(profile.FlashState, kDefaultFlashState);
    EXPECT_EQ(profile.LedStyle, 0);
    EXPECT_EQ(profile.LedDirect, 3);
    EXPECT_EQ(profile.LedIntensity, 255);
    EXPECT_EQ(profile.LedSpeed, 3);
    EXPECT_EQ(profile.LedAlpha, 0);
    EXPECT_EQ(profile.LedColor, 0u);
    EXPECT_EQ(profile.ColorIndex, 0);
    EXPECT_EQ(profile.WinKey, 0);
    EXPECT_EQ(fieldText(profile.App), "");
    EXPECT_EQ(profile.KeyColor[0], 0);
    EXPECT_EQ(profile.KeyColor[103], 0);
    EXPECT_EQ(profile.KeyColor[104], 1);
    EXPECT_EQ(profile.KeyColor[105], 1);
    for (const KeyAssignment& key : profile.keys) {
        EXPECT_EQ(key.ButtonFunc, 0);
        EXPECT_EQ(key.KeyNumber, 0);
        EXPECT_EQ(key.MacroName[0], u'\0');
    }
    EXPECT_EQ(profile.keys[7].KeyInfo[3].type, 0u);
    EXPECT_EQ(config->profiles[0].LedStage, -1); // other profiles untouched
}

TEST(ConfigModel, LightingDefaultsTouchOnlyLighting)
{
    auto config = makeConfig();
    ProfileData& profile = config->profiles[0];
    profile.keys[0].ButtonFunc = kButtonFuncMacro;
    profile.WinKey = 1;
    setLightingDefaults(profile);
    EXPECT_EQ(profile.LedDirect, 3);
    EXPECT_EQ(profile.LedIntensity, 255);
    EXPECT_EQ(profile.KeyColor[50], 0);
    EXPECT_EQ(profile.KeyColor[105], 1);
    EXPECT_EQ(profile.keys[0].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(profile.WinKey, 1);
    EXPECT_EQ(profile.LedStage, -1);
}

TEST(ConfigModel, CopyRulesMoveOnlyTheirFields)
{
    auto working = makeConfig();
    auto applied = makeConfig();
    working->Profile = 2;
    working->OSDEnabled = 0;
    working->TrayEnabled = 0;
    ProfileData& source = working->profiles[2];
    source.LedStyle = 9;
    source.LedStage = 4;
    source.KeyColor[10] = 0x123456;
    source.keys[3].ButtonFunc = kButtonFuncMacro;

    // The lighting commit copies lighting and colours, nothing else.
    ProfileData& target = applied->profiles[2];
    copyLighting(source, target);
    EXPECT_EQ(target.LedStyle, 9);
    EXPECT_EQ(target.KeyColor[10], 0x123456);
    EXPECT_EQ(target.LedStage, -1);
    EXPECT_EQ(target.keys[3].ButtonFunc, 0xFF);

    applied->Profile = 2;
    copyKeyAssignments(*working, *applied);
    EXPECT_EQ(target.keys[3].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(target.LedStage, -1);

    copyProfileForApply(*working, *applied);
    EXPECT_EQ(applied->Profile, 2);
    EXPECT_EQ(applied->OSDEnabled, 0);
    EXPECT_EQ(applied->TrayEnabled, -1); // not carried
    EXPECT_EQ(target.LedStage, 4);
    EXPECT_EQ(applied->profiles[1].LedStage, -1);
}

TEST(ConfigModel, KeptEditsAreLightingAndBindingsOnly)
{
    auto working = makeConfig();
    auto applied = makeConfig();
    ProfileData& edited = working->profiles[1];
    const ProfileData& sent = applied->profiles[1];
    EXPECT_FALSE(hasKeptEdits(edited, sent));

    // What the key upload fills in from the macros is no edit of the user's.
    edited.keys[5].KeyNumber = 7;
    edited.keys[5].KeyInfo[0] = { KEYSTEP_KEY_DOWN, 65 };
    edited.LedStage = 2; // not kept by config.ini's save either
    EXPECT_FALSE(hasKeptEdits(edited, sent));

    const std::function<void(ProfileData&)> edits[] = {
        [](ProfileData& p) { p.LedStyle = 3; },
        [](ProfileData& p) { p.LedColor = 0x00FF00; },
        [](ProfileData& p) { p.LedSpeed = 1; },
        [](ProfileData& p) { p.KeyColor[105] = 0; },
        [](ProfileData& p) { p.keys[10].ButtonFunc = kButtonFuncMacro; },
        [](ProfileData& p) { p.keys[10].MacroName[0] = u'm'; },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        ProfileData changed = edited;
        edits[i](changed);
        EXPECT_TRUE(hasKeptEdits(changed, sent)) << "edit " << i;
    }
}

} // namespace
} // namespace vexa
