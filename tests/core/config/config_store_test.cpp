#include "core/config/config_store.h"

#include "core/config/safe_file.h"
#include "core/config/utf16_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace vexa {
namespace {

std::unique_ptr<ConfigData> initialConfig()
{
    auto config = std::make_unique<ConfigData>();
    setInitialValues(*config);
    return config;
}

/// The key names of `section` in file order.
std::vector<std::string> keysOf(const std::string& text, const std::string& section)
{
    std::vector<std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        if (inSection && line.find('=') != std::string::npos)
            keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

std::string keyInfoText(const KeyInfoSteps& steps)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = reinterpret_cast<const uint8_t*>(steps.data());
    std::string text;
    unsigned sum = 0;
    for (size_t i = 0; i < kKeyInfoBytes; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        sum += bytes[i];
    }
    text += digits[(sum >> 4) & 15];
    text += digits[sum & 15];
    return text;
}

class ConfigStoreTest : public ::testing::Test {
protected:
    std::string path() const { return m_dir.file("config.ini"); }
    test::TempDir m_dir;
};

TEST_F(ConfigStoreTest, MissingFileGivesDefaultsAndKeepsKeyInfo)
{
    auto config = initialConfig();
    config->profiles[0].keys[5].KeyInfo[0] = { 1, 65 };
    loadConfig(path(), *config);

    EXPECT_EQ(config->Profile, 0);
    EXPECT_EQ(config->TrayEnabled, 1);
    EXPECT_EQ(config->OSDEnabled, 1);
    const ProfileData& profile = config->profiles[0];
    EXPECT_EQ(profile.WinKey, 0);
    EXPECT_EQ(profile.LedStage, 3);
    EXPECT_EQ(profile.LEDState, kDefaultLedState);
    EXPECT_EQ(profile.FlashState, kDefaultFlashState);
    EXPECT_EQ(profile.LedIntensity, 255);
    EXPECT_EQ(profile.LedSpeed, 3);
    EXPECT_EQ(profile.LedDirect, 3);
    EXPECT_EQ(profile.KeyColor[0], 0);
    EXPECT_EQ(profile.KeyColor[103], 0);
    EXPECT_EQ(profile.KeyColor[104], 1);
    EXPECT_EQ(profile.KeyColor[105], 1);
    EXPECT_EQ(profile.keys[0].ButtonFunc, 0xFF);
    EXPECT_EQ(profile.keys[0].KeyNumber, 0xFF);
    EXPECT_EQ(profile.keys[5].KeyInfo[0].value, 65u);
    EXPECT_EQ(config->profiles[1].LedStage, -1); // other profiles are never read
}

TEST_F(ConfigStoreTest, ReadsOnlyTheCurrentProfilesGroup)
{
    test::writeFile(path(),
        "[Setting]\r\nProfile=2\r\nOSDEnabled=0\r\n"
        "[GROUP0]\r\nLedStyle=4\r\n"
        "[GROUP2]\r\nLedStyle=7\r\nButtonFunc17=17\r\nMacroName17=Fire\r\nKeyColor1=16777215\r\nKeyColor2=-1\r\n");
    auto config = initialConfig();
    loadConfig(path(), *config);
    EXPECT_EQ(config->Profile, 2);
    EXPECT_EQ(config->OSDEnabled, 0);
    EXPECT_EQ(config->profiles[2].LedStyle, 7);
    EXPECT_EQ(config->profiles[0].LedStyle, -1);
    EXPECT_EQ(config->profiles[2].keys[16].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(fieldText(config->profiles[2].keys[16].MacroName), "Fire");
    EXPECT_EQ(config->profiles[2].KeyColor[0], 16777215);
    EXPECT_EQ(config->profiles[2].KeyColor[1], -1);
}

TEST_F(ConfigStoreTest, OutOfRangeProfileReadsGroupZero)
{
    test::writeFile(path(), "[Setting]\nProfile=5\n[GROUP0]\nLedStyle=4\n[GROUP5]\nLedStyle=8\n");
    auto config = initialConfig();
    loadConfig(path(), *config);
    EXPECT_EQ(config->profiles[0].LedStyle, 4);
    validateConfig(*config);
    EXPECT_EQ(config->Profile, 0);
}

TEST_F(ConfigStoreTest, DamagedKeyInfoIsRejected)
{
    KeyInfoSteps steps {};
    steps[0] = { 1, 65 };
    std::string good = keyInfoText(steps);
    std::string badSum = good;
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    test::writeFile(path(), "[Setting]\n[GROUP0]\nKeyInfo1=" + good + "\nKeyInfo2=" + badSum + "\nKeyInfo3=" + good.substr(2) + "\n");

    auto config = initialConfig();
    config->profiles[0].keys[1].KeyInfo[0] = { 5, 7 };
    config->profiles[0].keys[2].KeyInfo[0] = { 5, 9 };
    loadConfig(path(), *config);
    EXPECT_EQ(config->profiles[0].keys[0].KeyInfo[0].value, 65u);
    EXPECT_EQ(config->profiles[0].keys[1].KeyInfo[0].value, 7u); // wrong checksum: left as it was
    EXPECT_EQ(config->profiles[0].keys[2].KeyInfo[0].value, 9u); // wrong length: left as it was
}

TEST_F(ConfigStoreTest, SaveWritesTheKeysInOrderAndRoundTrips)
{
    auto saved = initialConfig();
    saved->Profile = 1;
    saved->TrayEnabled = 0;
    saved->OSDEnabled = 1;
    ProfileData& profile = saved->profiles[1];
    setLightingDefaults(profile);
    profile.LedColor = 0xFFFFFF;
    profile.ColorIndex = 7;
    profile.LedStyle = 9;
    profile.KeyColor[0] = -1;
    profile.KeyColor[105] = 0;
    for (int k = 0; k < kKeyCount; ++k) {
        profile.keys[k].ButtonFunc = k % 2 ? kButtonFuncMacro : kButtonFuncNone;
        profile.keys[k].KeyNumber = static_cast<uint8_t>(k);
        profile.keys[k].KeyInfo[0] = { 5, static_cast<uint32_t>(k * 1000) };
        profile.keys[k].KeyInfo[999] = { 2, 0xFFFFFFFFu };
    }
    copyToField("Fire \xE2\x82\xAC", profile.keys[16].MacroName);
    ASSERT_TRUE(saveConfig(path(), *saved));

    const std::string text = test::readFile(path());
    EXPECT_EQ(text.rfind("[Setting]\r\nProfile=1\r\nTrayEnabled=0\r\nOSDEnabled=1\r\n[GROUP1]\r\nColorIndex=7\r\n", 0), 0u);
    EXPECT_EQ(keysOf(text, "Setting"), (std::vector<std::string> { "Profile", "TrayEnabled", "OSDEnabled" }));
    std::vector<std::string> expected = { "ColorIndex", "LedColor", "LedStyle", "LedDirect", "LedIntensity", "LedSpeed",
        "LedAlpha" };
    for (int i = 1; i <= kLedCount; ++i)
        expected.push_back("KeyColor" + std::to_string(i));
    for (int i = 1; i <= kKeyCount; ++i) {
        for (const char* name : { "ButtonFunc", "KeyNumber", "MacroName", "KeyInfo" })
            expected.push_back(name + std::to_string(i));
    }
    EXPECT_EQ(keysOf(text, "GROUP1"), expected);
    EXPECT_NE(text.find("\r\nLedColor=16777215\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nKeyColor1=-1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nKeyInfo1=" + keyInfoText(profile.keys[0].KeyInfo) + "\r\n"), std::string::npos);

    auto loaded = initialConfig();
    loadConfig(path(), *loaded);
    const ProfileData& back = loaded->profiles[1];
    EXPECT_EQ(loaded->Profile, 1);
    EXPECT_EQ(loaded->TrayEnabled, 0);
    EXPECT_EQ(back.LedColor, 0xFFFFFFu);
    EXPECT_EQ(back.ColorIndex, 7);
    EXPECT_EQ(back.LedStyle, 9);
    EXPECT_EQ(back.KeyColor, profile.KeyColor);
    for (int k = 0; k < kKeyCount; ++k) {
        EXPECT_EQ(back.keys[k].ButtonFunc, profile.keys[k].ButtonFunc);
        EXPECT_EQ(back.keys[k].KeyNumber, profile.keys[k].KeyNumber);
        EXPECT_EQ(back.keys[k].MacroName, profile.keys[k].MacroName);
        EXPECT_EQ(back.keys[k].KeyInfo[0].value, profile.keys[k].KeyInfo[0].value);
        EXPECT_EQ(back.keys[k].KeyInfo[999].value, 0xFFFFFFFFu);
    }
}

TEST_F(ConfigStoreTest, SaveKeepsWhatItDoesNotOwn)
{
    test::writeFile(path(),
        "; installed defaults\r\n[Setting]\r\nProfile=0\r\nWebSite=https://example.invalid/\r\n"
        "[GROUP0]\r\nWinKey=1\r\nLedStage=2\r\nLEDState1=4\r\nFlashState5=2\r\nApp=game\r\nLedStyle=1\r\n"
        "[GROUP1]\r\nLedStyle=5\r\n");
    auto config = initialConfig();
    config->Profile = 0;
    resetProfileToDefaults(*config, 0);
    config->profiles[0].LedStyle = 3;
    ASSERT_TRUE(saveConfig(path(), *config));

    auto loaded = initialConfig();
    loadConfig(path(), *loaded);
    EXPECT_EQ(loaded->profiles[0].WinKey, 1);
    EXPECT_EQ(loaded->profiles[0].LedStage, 2);
    EXPECT_EQ(loaded->profiles[0].LEDState[0], 4);
    EXPECT_EQ(loaded->profiles[0].FlashState[4], 2);
    EXPECT_EQ(fieldText(loaded->profiles[0].App), "game");
    EXPECT_EQ(loaded->profiles[0].LedStyle, 3);
    const std::string text = test::readFile(path());
    EXPECT_EQ(text.rfind("; installed defaults\r\n[Setting]\r\nProfile=0\r\nWebSite=https://example.invalid/\r\n", 0), 0u);
    EXPECT_NE(text.find("[GROUP1]\r\nLedStyle=5\r\n"), std::string::npos);
}

TEST_F(ConfigStoreTest, SaveIntoAMissingFolderFailsQuietly)
{
    auto config = initialConfig();
    config->Profile = 0;
    EXPECT_FALSE(saveConfig(m_dir.file("missing/config.ini"), *config));
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("missing")));
}

TEST_F(ConfigStoreTest, SaveCanWriteTheGroupsOfOtherProfilesInTheSameWrite)
{
    test::writeFile(
        path(), "[Setting]\r\nProfile=0\r\n[GROUP1]\r\nLedStyle=6\r\nApp=game\r\n[GROUP2]\r\nLedStyle=2\r\n");
    auto config = initialConfig();
    for (int p = 0; p < kProfileCount; ++p)
        resetProfileToDefaults(*config, p);
    config->Profile = 0;
    config->profiles[0].LedStyle = 1;
    config->profiles[1].LedStyle = 3;
    config->profiles[1].keys[16].ButtonFunc = kButtonFuncMacro;
    copyToField("demo", config->profiles[1].keys[16].MacroName);
    config->profiles[2].LedStyle = 8;
    ConfigSave how;
    how.otherProfiles = { false, true, false };
    ASSERT_TRUE(saveConfig(path(), *config, how));

    auto loaded = initialConfig();
    loadProfileGroup(path(), 1, loaded->profiles[1]);
    EXPECT_EQ(loaded->profiles[1].LedStyle, 3);
    EXPECT_EQ(loaded->profiles[1].keys[16].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(fieldText(loaded->profiles[1].keys[16].MacroName), "demo");
    EXPECT_EQ(fieldText(loaded->profiles[1].App), "game"); // App is the binding's, kept
    loadProfileGroup(path(), 2, loaded->profiles[2]);
    EXPECT_EQ(loaded->profiles[2].LedStyle, 2);
    EXPECT_EQ(keysOf(test::readFile(path()), "GROUP2"), std::vector<std::string> { "LedStyle" });
}

TEST_F(ConfigStoreTest, AFileThatCannotBeReadIsLeftAloneUntilItIsReplacedOnPurpose)
{
    // Larger than any file the program reads: repeated sections.
    std::string large;
    const std::string section = "[GROUP0]\r\nLedStyle=5\r\n";
    while (large.size() <= kMaxReadFileBytes)
        large += section;
    test::writeFile(path(), large);
    auto config = initialConfig();
    EXPECT_EQ(loadConfig(path(), *config).kind, FileError::Kind::TooLarge);
    EXPECT_EQ(config->Profile, 0);
    EXPECT_EQ(config->profiles[0].LedStyle, 0);

    resetProfileToDefaults(*config, 0);
    resetProfileToDefaults(*config, 2);
    config->profiles[0].LedStyle = 4;
    copyToField("game", config->profiles[2].App);
    FileError why;
    EXPECT_FALSE(saveConfig(path(), *config, &why));
    EXPECT_EQ(why.kind, FileError::Kind::TooLarge);
    EXPECT_EQ(test::readFile(path()).size(), large.size());

    ConfigSave replace;
    replace.replaceUnread = true;
    replace.otherProfiles = { false, false, true };
    ASSERT_TRUE(saveConfig(path(), *config, replace, &why));
    auto loaded = initialConfig();
    EXPECT_FALSE(loadConfig(path(), *loaded).failed());
    EXPECT_EQ(loaded->profiles[0].LedStyle, 4);
    loadProfileApps(path(), *loaded);
    EXPECT_EQ(fieldText(loaded->profiles[2].App), "game");
    EXPECT_LT(test::readFile(path()).size(), 5'000'000u); // two groups, far below the file it replaced
}

TEST_F(ConfigStoreTest, StartUpSequenceValidatesTheLoadedCopy)
{
    test::writeFile(path(), "[Setting]\nProfile=1\nTrayEnabled=7\n[GROUP1]\nLedSpeed=0\nLedAlpha=149\nButtonFunc3=5\n");
    auto applied = initialConfig();
    loadConfig(path(), *applied);
    auto working = std::make_unique<ConfigData>(*applied);
    validateConfig(*working);
    *applied = *working;

    EXPECT_EQ(working->TrayEnabled, 1);
    EXPECT_EQ(working->profiles[1].LedSpeed, 3);
    EXPECT_EQ(working->profiles[1].LedAlpha, 0);
    EXPECT_EQ(working->profiles[1].keys[2].ButtonFunc, kButtonFuncNone);
    // The profiles that were not loaded keep their initial values except what validation fixes.
    EXPECT_EQ(working->profiles[0].LedSpeed, 3);
    EXPECT_EQ(working->profiles[0].LedColor, 0xFFFFFFFFu);
    EXPECT_EQ(working->profiles[0].KeyColor[0], -1);
    EXPECT_EQ(working->profiles[0].keys[0].KeyNumber, 0xFF);
}

TEST_F(ConfigStoreTest, GarbageFilesLoadAsDefaults)
{
    static constexpr char kWithNuls[] = "\0\0[Setting]\0Profile=2\n";
    const std::string garbage[] = {
        std::string(kWithNuls, sizeof(kWithNuls) - 1),
        std::string(200000, 'x'),
        "\xFF\xFE[\0S\0", // a UTF-16 byte-order mark with half a character after it
        "[Setting\nProfile==1=\n[GROUP0]]\nLedSpeed\n=4\nLedStyle=\x80\x81\n",
    };
    for (const std::string& bytes : garbage) {
        test::writeFile(path(), bytes);
        auto config = initialConfig();
        loadConfig(path(), *config);
        validateConfig(*config);
        EXPECT_EQ(config->Profile, 0);
        EXPECT_EQ(config->profiles[0].LedSpeed, 3);
        EXPECT_EQ(config->profiles[0].LedStyle, 0);
        EXPECT_EQ(config->profiles[0].KeyColor[105], 1);
    }
}

} // namespace
} // namespace vexa
