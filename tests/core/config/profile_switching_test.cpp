// SPDX-License-Identifier: GPL-3.0-or-later
// Which profile the keyboard takes for the application in front, the profile slots read from
// config.ini, and the App binding through config.ini and profile files.
#include "core/config/config_store.h"
#include "core/config/ini_file.h"
#include "core/config/profile_file.h"
#include "core/config/profile_slots.h"
#include "core/config/profile_switching.h"
#include "core/config/utf16_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexa {
namespace {

std::unique_ptr<ConfigData> configWithApps(const char* app0, const char* app1, const char* app2, int current = 0)
{
    auto config = std::make_unique<ConfigData>();
    copyToField(app0, config->profiles[0].App);
    copyToField(app1, config->profiles[1].App);
    copyToField(app2, config->profiles[2].App);
    config->Profile = current;
    return config;
}

ActiveWindow windowOf(std::vector<std::string> identities)
{
    ActiveWindow window;
    window.present = true;
    window.identities = std::move(identities);
    return window;
}

TEST(ProfileSwitchingTest, MatchingIsByWholeNameWithoutRegardToCase)
{
    struct Case {
        const char16_t* app;
        const char* identity;
        bool matches;
    };
    const Case cases[] = {
        { u"xterm", "XTerm", true },
        { u"XTERM", "xterm", true },
        { u"xterm", "xterm-256", false }, // the whole name, not a prefix
        { u"term", "xterm", false },
        { u"", "", false }, // an empty App names nothing
        { u"", "xterm", false },
        { u"Überspiel", "überspiel", true }, // Latin-1
        { u"ИГРА", "игра", true }, // Cyrillic
        { u"ΑΓΩΝ", "αγων", true }, // Greek
        { u"игра", "игры", false },
        { u"steam_app_1", "STEAM_APP_1", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(appMatches(c.app, c.identity), c.matches) << c.identity;
}

TEST(ProfileSwitchingTest, TheApplicationChoosesItsProfileAndTheUnboundProfileIsTheFallBack)
{
    struct Case {
        const char* apps[3];
        std::vector<std::string> identities;
        int profile;
    };
    const Case cases[] = {
        { { "", "game", "" }, { "game" }, 1 },
        { { "", "game", "" }, { "Game", "GameClass" }, 1 }, // instance name matches
        { { "", "game", "" }, { "other", "game" }, 1 }, // any identity (class, executable)
        { { "", "game", "" }, { "editor" }, 0 }, // unbound application: the unbound profile
        { { "game", "", "tool" }, { "editor" }, 1 },
        { { "game", "other", "" }, { "editor" }, 2 },
        { { "a", "b", "c" }, { "editor" }, 0 }, // every profile bound: slot 1
        { { "x", "game", "game" }, { "game" }, 1 }, // two bindings: the first profile wins
    };
    for (const Case& c : cases) {
        const auto config = configWithApps(c.apps[0], c.apps[1], c.apps[2]);
        EXPECT_EQ(profileForApplication(*config, c.identities), c.profile) << c.identities.front();
    }
}

TEST(ProfileSwitchingTest, RulesDecideWhenTheKeyboardFollowsTheWindow)
{
    // Profile 2 (index 1) is bound to "game"; profile 1 is unbound.
    struct Step {
        const char* what;
        ActiveWindow window;
        SwitchBlocker blocker;
        bool chosenByHand; // before the window comes to the front, the user picks `current` by hand
        int current;
        std::optional<int> expected;
    };
    ActiveWindow own = windowOf({ "vexa-config" });
    own.ownWindow = true;
    ActiveWindow nothing;
    const std::vector<Step> steps = {
        { "bound application", windowOf({ "game" }), SwitchBlocker::None, false, 0, 1 },
        { "same profile again", windowOf({ "game" }), SwitchBlocker::None, false, 1, std::nullopt },
        { "unbound application falls back", windowOf({ "editor" }), SwitchBlocker::None, false, 1, 0 },
        { "our own window", own, SwitchBlocker::None, false, 0, std::nullopt },
        { "no active window", nothing, SwitchBlocker::None, false, 0, std::nullopt },
        { "window without a class", windowOf({}), SwitchBlocker::None, false, 0, std::nullopt },
        { "while recording", windowOf({ "game" }), SwitchBlocker::Recording, false, 0, std::nullopt },
        { "while dragging", windowOf({ "game" }), SwitchBlocker::Dragging, false, 0, std::nullopt },
        { "while a dialog is open", windowOf({ "game" }), SwitchBlocker::ModalDialog, false, 0, std::nullopt },
        { "blocker gone", windowOf({ "game" }), SwitchBlocker::None, false, 0, 1 },
        // The user picks profile 3 by hand (from our window) while "game" was last in front.
        { "hand choice holds for the same application", windowOf({ "game" }), SwitchBlocker::None, true, 2,
            std::nullopt },
        { "our window after a hand choice", own, SwitchBlocker::None, false, 2, std::nullopt },
        { "still the same application", windowOf({ "game" }), SwitchBlocker::None, false, 2, std::nullopt },
        { "another application ends the hold", windowOf({ "editor" }), SwitchBlocker::None, false, 2, 0 },
        { "rules apply again", windowOf({ "game" }), SwitchBlocker::None, false, 0, 1 },
    };
    ProfileSwitchRules rules;
    for (const Step& step : steps) {
        const auto config = configWithApps("", "game", "", step.current);
        if (step.chosenByHand)
            rules.onChosenByHand();
        EXPECT_EQ(rules.onWindowActivated(step.window, *config, step.blocker), step.expected) << step.what;
    }
}

TEST(ProfileSwitchingTest, SlotsAreReadFromTheirGroupOnceAndValidated)
{
    test::TempDir folder;
    const std::string path = folder.file("config.ini");
    {
        IniFile ini(path);
        ini.writeInt("Setting", "Profile", 0);
        ini.writeInt("GROUP1", "LedStyle", 4);
        ini.writeInt("GROUP1", "LedSpeed", 9); // out of range: 3 after validation
        ini.writeInt("GROUP1", "ButtonFunc5", 17);
        ini.writeString("GROUP1", "MacroName5", "demo");
        ini.writeInt("GROUP1", "ButtonFunc6", 5); // not a function: 0 after validation
        ini.writeString("GROUP1", "App", "Game");
    }
    auto working = std::make_unique<ConfigData>();
    auto applied = std::make_unique<ConfigData>();
    setInitialValues(*working);
    setInitialValues(*applied);
    ProfileSlots slots;
    slots.markLoaded(0);

    ASSERT_TRUE(slots.makeCurrent(path, 1, *working, *applied));
    EXPECT_EQ(working->Profile, 1);
    EXPECT_EQ(applied->Profile, 1);
    const ProfileData& p1 = working->profiles[1];
    EXPECT_EQ(p1.LedStyle, 4);
    EXPECT_EQ(p1.LedSpeed, 3);
    EXPECT_EQ(p1.keys[4].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(fieldText(p1.keys[4].MacroName), "demo");
    EXPECT_EQ(p1.keys[5].ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(fieldText(p1.App), "Game");
    // Both copies are in line.
    EXPECT_EQ(applied->profiles[1].LedSpeed, 3);
    EXPECT_EQ(applied->profiles[1].keys[5].ButtonFunc, kButtonFuncNone);

    // A group that does not exist starts from the reset's defaults: every key plain, KeyNumber 0.
    ASSERT_TRUE(slots.makeCurrent(path, 2, *working, *applied));
    const ProfileData& p2 = working->profiles[2];
    EXPECT_EQ(p2.LedStyle, 0);
    EXPECT_EQ(p2.LedIntensity, 255);
    EXPECT_EQ(p2.KeyColor[104], 1);
    EXPECT_EQ(p2.keys[0].ButtonFunc, 0);
    EXPECT_EQ(p2.keys[0].KeyNumber, 0);

    // Edits made in memory stay when the profile comes back: it is not read again.
    working->profiles[1].LedStyle = 7;
    ASSERT_TRUE(slots.makeCurrent(path, 1, *working, *applied));
    EXPECT_EQ(working->profiles[1].LedStyle, 7);
    EXPECT_EQ(applied->profiles[1].LedStyle, 4);

    // Out of range: nothing changes.
    EXPECT_FALSE(slots.makeCurrent(path, 3, *working, *applied));
    EXPECT_FALSE(slots.makeCurrent(path, -1, *working, *applied));
    EXPECT_EQ(working->Profile, 1);
}

TEST(ProfileSwitchingTest, AProfileReadFromAFileThatCannotBeReadKeepsItsBinding)
{
    test::TempDir folder;
    const std::string path = folder.file("config.ini");
    std::filesystem::create_directory(path); // config.ini is no file any more
    auto working = std::make_unique<ConfigData>();
    auto applied = std::make_unique<ConfigData>();
    setInitialValues(*working);
    setInitialValues(*applied);
    copyToField("Game", working->profiles[1].App); // read at start, while the file could be read
    applied->profiles[1].App = working->profiles[1].App;
    ProfileSlots slots;
    slots.markLoaded(0);
    ASSERT_TRUE(slots.makeCurrent(path, 1, *working, *applied));
    EXPECT_EQ(working->profiles[1].LedStyle, 0);
    EXPECT_EQ(fieldText(working->profiles[1].App), "Game");
    EXPECT_EQ(fieldText(applied->profiles[1].App), "Game");
}

TEST(ProfileSwitchingTest, AppTextsRoundTripThroughConfigIniAndProfileFiles)
{
    const std::string app49(49, 'a');
    const std::u16string nonAscii = u"Spiel-Über-Игра";
    struct Case {
        std::string written; // UTF-8 as the user typed it
        std::string readBack;
    };
    const Case cases[] = {
        { app49, app49 }, // the longest text the field holds
        { app49 + "b", app49 }, // one unit more is cut
        { utf16ToUtf8(nonAscii), utf16ToUtf8(nonAscii) },
        { "", "" },
    };
    for (const Case& c : cases) {
        test::TempDir folder;
        const std::string path = folder.file("config.ini");
        auto config = std::make_unique<ConfigData>();
        setInitialValues(*config);
        copyToField(c.written, config->profiles[2].App);
        ASSERT_TRUE(saveProfileApp(path, 2, config->profiles[2]));
        // Only App of that group is written; the others are untouched.
        EXPECT_EQ(IniFile(path).readString("GROUP0", "App", "none"), "none");

        auto loaded = std::make_unique<ConfigData>();
        loadProfileApps(path, *loaded);
        EXPECT_EQ(fieldText(loaded->profiles[2].App), c.readBack);
        EXPECT_EQ(fieldText(loaded->profiles[0].App), "");

        // A profile file carries it as well.
        const std::string file = folder.file("p.prf");
        writeProfileFile(file, config->profiles[2]);
        auto imported = std::make_unique<ProfileData>();
        readProfileFile(file, *imported);
        EXPECT_EQ(fieldText(imported->App), c.readBack);
    }
}

} // namespace
} // namespace vexa
