#include "core/skin/skin_files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vexa {

void PrintTo(const SkinEntry& e, std::ostream* os)
{
    *os << "{\"" << e.name << "\", " << e.left << ", " << e.top << ", " << e.right << ", " << e.bottom << ", \"" << e.text
        << "\", " << e.checked << "}";
}

namespace {

TEST(SkinFiles, ParsesLayoutValues)
{
    struct Case {
        const char* value;
        SkinEntry entry;
    };
    const Case cases[] = {
        { "Export,10,20,80,24,Export profile,FALSE", { "Export", 10, 20, 90, 44, "Export profile", false } },
        { "Tab,0,0,100,30,Keys,TRUE", { "Tab", 0, 0, 100, 30, "Keys", true } },
        { "Tab,0,0,100,30,TRUE,FALSE", { "Tab", 0, 0, 100, 30, "TRUE", true } }, // "TRUE" in the text counts
        { "Tab,0,0,100,30,Keys,true", { "Tab", 0, 0, 100, 30, "Keys", false } },
        { "10,20,30,40", { "10", 20, 30, 60, 30, "30", false } }, // name left out
        { "Name,10,20,30,40", { "Name", 10, 20, 40, 60, "30", false } },
        { "Name,10,20,30,40,,", { "Name", 10, 20, 40, 60, "", false } },
        { "", {} },
        { "NoCommaTRUE", { "", 0, 0, 0, 0, "", true } }, // without a comma the whole value is searched
        { "Name,5,x,7,8,Text,FALSE", { "Name", 5, 0, 5, 0, "Text", false } }, // stops at the bad number
        { "Name, 5, -6,+7,8,Text,", { "Name", 5, -6, 12, 2, "Text", false } }, // scanf skips blanks, takes signs
        { "Name,1,2,3,4,a,b,c,FALSE", { "Name", 1, 2, 4, 6, "c", false } }, // text: between the last two commas
        { ",1,2,3,4,,", { "", 1, 2, 4, 6, "", false } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseSkinEntry(c.value), c.entry) << c.value;
}

TEST(SkinFiles, LongNamesAndTextsAreCut)
{
    const std::string longName(60, 'n');
    const std::string longText(150, 't');
    const SkinEntry entry = parseSkinEntry(longName + ",1,2,3,4," + longText + ",FALSE");
    EXPECT_EQ(entry.name, std::string(39, 'n'));
    EXPECT_EQ(entry.text, std::string(99, 't'));
    EXPECT_EQ(entry.right, 4);
}

TEST(SkinFiles, ReadsValuesAndDisplayStrings)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir.folder() + "skins");
    test::writeFile(dir.folder() + "skins/skin_main.ini",
        "[Screen]\r\nMain=main.bmp\r\n[KYE_STRING]\r\n0=Static\r\n11=Right \r\n37=\"Quoted\"\r\n[kye_string]\r\n1=second\r\n");

    EXPECT_EQ(getSkinString(dir.folder(), 0), "Static");
    EXPECT_EQ(getSkinString(dir.folder(), 11), "Right");
    EXPECT_EQ(getSkinString(dir.folder(), 37), "Quoted");
    EXPECT_EQ(getSkinString(dir.folder(), 1), ""); // only the first section of a name counts
    EXPECT_EQ(getSkinString(dir.folder(), 99), "");
    EXPECT_EQ(readSkinValue(dir.folder() + "skins/skin_main.ini", "screen", "MAIN"), "main.bmp");
    EXPECT_EQ(readSkinValue(dir.folder() + "skins/missing.ini", "Screen", "Main"), "");

    // Nothing is cached: a changed file is read again.
    test::writeFile(dir.folder() + "skins/skin_main.ini", "[KYE_STRING]\n0=Changed\n");
    EXPECT_EQ(getSkinString(dir.folder(), 0), "Changed");
}

TEST(SkinFiles, TheFaceIsAnOptionalKeyOfTheMainScreen)
{
    struct Case {
        const char* file;
        const char* face;
    };
    const Case cases[] = {
        { "[Screen]\r\nMain=main.bmp\r\nFace=Noto Sans\r\n", "Noto Sans" },
        { "[screen]\nface= DejaVu Sans \n", "DejaVu Sans" },
        { "[Screen]\r\nMain=main.bmp\r\n", "" }, // a skin without it
        { "[KYE_STRING]\r\nFace=Noto Sans\r\n", "" }, // only [Screen] names it
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        std::filesystem::create_directories(dir.folder() + "skins");
        test::writeFile(dir.folder() + "skins/skin_main.ini", c.file);
        EXPECT_EQ(skinFace(dir.folder()), c.face) << c.file;
    }
    test::TempDir empty;
    EXPECT_EQ(skinFace(empty.folder()), ""); // no skin file at all
}

} // namespace
} // namespace vexa
