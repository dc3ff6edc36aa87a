#include "core/config/data_folders.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(DataFolderTest, FollowsTheXdgRulesAndFallsBackToTheProgramFolder)
{
    const std::string program = "/opt/vexa/";
    struct Case {
        const char* what;
        HomeFolders homes;
        std::string expected;
    };
    const Case cases[] = {
        { "configuration home", { "/cfg", "/home/u", "/home/acc" }, "/cfg/Orvane Vexa/" },
        { "configuration home with a slash", { "/cfg/", "/home/u", "" }, "/cfg/Orvane Vexa/" },
        { "no configuration home", { "", "/home/u", "/home/acc" }, "/home/u/.config/Orvane Vexa/" },
        { "a relative configuration home is ignored", { "cfg", "/home/u", "" }, "/home/u/.config/Orvane Vexa/" },
        { "a relative home is ignored too", { "cfg", "home/u", "/home/acc" }, "/home/acc/.config/Orvane Vexa/" },
        { "only the account knows the home", { "", "", "/home/acc/" }, "/home/acc/.config/Orvane Vexa/" },
        { "no home at all", { "", "", "" }, program },
        { "nothing usable", { "./cfg", "~", "relative" }, program },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataFolderOf(c.homes, program), c.expected) << c.what;
    EXPECT_EQ(dataFolderOf({}, "/opt/vexa"), "/opt/vexa/") << "the folder keeps its trailing slash";
}

} // namespace
} // namespace vexa
