#include "core/config/profile_file.h"

#include "core/config/safe_file.h"
#include "core/config/utf16_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace vexa {
namespace {

std::unique_ptr<ProfileData> fullProfile()
{
    auto profile = std::make_unique<ProfileData>();
    profile->WinKey = 1;
    profile->LedStage = 2;
    profile->LEDState = { 4, 3, 2, 1, 1 };
    profile->FlashState = { 2, 2, 3, 3, 1 };
    profile->LedColor = 0x00FF8040;
    profile->ColorIndex = 5;
    profile->LedStyle = 6;
    profile->LedDirect = 1;
    profile->LedIntensity = 17;
    profile->LedSpeed = 5;
    profile->LedAlpha = 148;
    for (int i = 0; i < kLedCount; ++i)
        profile->KeyColor[i] = i * 0x010203;
    copyToField("Game \xE2\x82\xAC", profile->App);
    for (int k = 0; k < kKeyCount; ++k) {
        KeyAssignment& key = profile->keys[k];
        key.ButtonFunc = k % 3 ? kButtonFuncNone : kButtonFuncMacro;
        key.KeyNumber = static_cast<uint8_t>(k + 1);
        key.KeyInfo[0] = { 1, static_cast<uint32_t>(k) };
        key.KeyInfo[1] = { 5, 250 };
        copyToField("Macro " + std::to_string(k), key.MacroName);
    }
    return profile;
}

TEST(ProfileFile, ExportThenImportReproducesEveryField)
{
    test::TempDir dir;
    auto exported = fullProfile();
    ASSERT_TRUE(writeProfileFile(dir.file("game.prf"), *exported));

    auto imported = std::make_unique<ProfileData>();
    readProfileFile(dir.file("game.prf"), *imported);
    EXPECT_EQ(imported->WinKey, 1);
    EXPECT_EQ(imported->LedStage, 2);
    EXPECT_EQ(imported->LEDState, exported->LEDState);
    EXPECT_EQ(imported->FlashState, exported->FlashState);
    EXPECT_EQ(imported->LedColor, exported->LedColor);
    EXPECT_EQ(imported->ColorIndex, 5);
    EXPECT_EQ(imported->LedStyle, 6);
    EXPECT_EQ(imported->LedDirect, 1);
    EXPECT_EQ(imported->LedIntensity, 17);
    EXPECT_EQ(imported->LedSpeed, 5);
    EXPECT_EQ(imported->LedAlpha, 148);
    EXPECT_EQ(imported->KeyColor, exported->KeyColor);
    EXPECT_EQ(fieldText(imported->App), "Game \xE2\x82\xAC");
    for (int k = 0; k < kKeyCount; ++k) {
        EXPECT_EQ(imported->keys[k].ButtonFunc, exported->keys[k].ButtonFunc);
        EXPECT_EQ(imported->keys[k].KeyNumber, exported->keys[k].KeyNumber);
        EXPECT_EQ(imported->keys[k].MacroName, exported->keys[k].MacroName);
        EXPECT_EQ(imported->keys[k].KeyInfo[0].value, static_cast<uint32_t>(k));
        EXPECT_EQ(imported->keys[k].KeyInfo[1].value, 250u);
    }

    const std::string text = test::readFile(dir.file("game.prf"));
    EXPECT_EQ(text.rfind("[GROUP]\r\nWinKey=1\r\nLedStage=2\r\nLEDState1=4\r\nFlashState1=2\r\nLEDState2=3\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nLedAlpha=148\r\nApp=Game \xE2\x82\xAC\r\nKeyColor1=0\r\n"), std::string::npos);
    EXPECT_EQ(text.find("[Setting]"), std::string::npos);
}

TEST(ProfileFile, ExportOverAnExistingFileKeepsOtherSections)
{
    test::TempDir dir;
    test::writeFile(dir.file("old.prf"), "[Notes]\r\nOwner=me\r\n[GROUP]\r\nLedStyle=2\r\nExtra=kept\r\n");
    ASSERT_TRUE(writeProfileFile(dir.file("old.prf"), *fullProfile()));
    const std::string text = test::readFile(dir.file("old.prf"));
    EXPECT_EQ(text.rfind("[Notes]\r\nOwner=me\r\n[GROUP]\r\nLedStyle=6\r\nExtra=kept\r\n", 0), 0u);
}

TEST(ProfileFile, ImportTakesDefaultsAndDoesNotValidate)
{
    test::TempDir dir;
    // A profile that holds one key: the others take their defaults ([Setting] is no profile's).
    test::writeFile(dir.file("other.ini"), "[Setting]\nLedStyle=4\n[GROUP]\nWinKey=0\n");
    test::writeFile(dir.file("odd.prf"), "[GROUP]\nLedStyle=12\nButtonFunc5=17\nMacroName5=Nowhere\nApp=" + std::string(80, 'x') + "\n");

    auto profile = fullProfile();
    EXPECT_FALSE(readProfileFile(dir.file("other.ini"), *profile).failed());
    EXPECT_EQ(profile->LedStyle, 0);
    EXPECT_EQ(profile->LedStage, 3);
    EXPECT_EQ(profile->FlashState, kDefaultFlashState);
    EXPECT_EQ(profile->KeyColor[0], 0);
    EXPECT_EQ(profile->KeyColor[105], 1);
    EXPECT_EQ(profile->keys[0].ButtonFunc, 0xFF);
    EXPECT_EQ(fieldText(profile->keys[0].MacroName), "");
    EXPECT_EQ(profile->keys[1].KeyInfo[0].value, 1u); // the missing entry keeps the previous steps
    EXPECT_EQ(profile->keys[1].KeyInfo[1].value, 250u);

    readProfileFile(dir.file("odd.prf"), *profile);
    EXPECT_EQ(profile->LedStyle, 12);
    EXPECT_EQ(profile->keys[4].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(fieldText(profile->keys[4].MacroName), "Nowhere");
    EXPECT_EQ(fieldText(profile->App), std::string(49, 'x'));
}

TEST(ProfileFile, WhatIsNoReadableProfileIsRefusedAndChangesNothing)
{
    test::TempDir dir;
    test::writeFile(dir.file("notes.prf"), "[Setting]\nLedStyle=4\n[group]\n; nothing\n");
    std::filesystem::create_directory(dir.file("folder.prf"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.prf").c_str(), 0600), 0);
    {
        std::string large;
        while (large.size() <= kMaxReadFileBytes)
            large += "[GROUP]\r\nLedStyle=1\r\n";
        test::writeFile(dir.file("large.prf"), large);
    }
    struct Case {
        std::string path;
        FileError error;
    };
    const Case cases[] = {
        { dir.file("none.prf"), FileError::system(ENOENT) },
        { dir.file("notes.prf"), FileError::of(FileError::Kind::WrongContent) },
        { dir.file("folder.prf"), FileError::of(FileError::Kind::NotRegularFile) },
        { dir.file("fifo.prf"), FileError::of(FileError::Kind::NotRegularFile) },
        { "/dev/zero", FileError::of(FileError::Kind::NotRegularFile) },
        { dir.file("large.prf"), FileError::of(FileError::Kind::TooLarge) },
    };
    const auto before = fullProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto profile = fullProfile();
        EXPECT_EQ(readProfileFile(c.path, *profile), c.error);
        EXPECT_EQ(std::memcmp(profile.get(), before.get(), sizeof(ProfileData)), 0);
    }

    FileError why;
    EXPECT_FALSE(writeProfileFile(dir.file("no/such/folder.prf"), *before, &why));
    EXPECT_EQ(why, FileError::system(ENOENT));
}

} // namespace
} // namespace vexa
