#include "core/macros/macro_path.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vexa {
namespace {

const std::string kFolder = "/home/u/.config/Orvane Vexa/Macros/";

std::string repeated(const std::string& part, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

TEST(MacroPath, UsableNamesBecomeFolderNameIni)
{
    const std::string names[] = {
        "Fire", "abc(2)",
        "x.ini", // the file is x.ini.ini
        "my macro", "宏一", "...", ".hidden", "a..b", "C:colon",
        repeated("a", NAME_MAX - 4), // the file name is exactly NAME_MAX bytes
    };
    for (const std::string& name : names) {
        const std::optional<std::string> path = macroPath(kFolder, name);
        ASSERT_TRUE(path.has_value()) << name;
        EXPECT_EQ(*path, kFolder + name + ".ini");
    }
}

TEST(MacroPath, NamesThatWouldLeaveTheFolderOrBreakTheFileAreRefused)
{
    const std::string names[] = {
        "", ".", "..", "a/b", "../config", "/etc/passwd", "Macros/", "a\\b", "..\\config", std::string("a\0b", 3),
        std::string(1, '\0'), "line\nbreak", "[Setting]\r\nCount=5", "tab\there",
        repeated("a", NAME_MAX - 3), // one byte too long with ".ini"
        repeated("宏", 84), // 252 bytes of UTF-8: the limit counts bytes, not characters
    };
    for (const std::string& name : names)
        EXPECT_FALSE(macroPath(kFolder, name).has_value()) << name;
}

TEST(MacroPath, PathLimitCountsTheWholePath)
{
    const std::string name = repeated("n", 100);
    const size_t longestPath = PATH_MAX - 1; // the terminating zero needs the last byte
    const std::string fits = "/" + repeated("f", longestPath - name.size() - 4 - 2) + "/";
    ASSERT_EQ(fits.size() + name.size() + 4, longestPath);

    const std::optional<std::string> path = macroPath(fits, name);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->size(), longestPath);
    EXPECT_FALSE(macroPath("/f" + fits, name).has_value());
}

} // namespace
} // namespace vexa
