#include "core/config/first_run.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vexa {
namespace {

namespace fs = std::filesystem;

class FirstRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(programFolder());
        test::writeFile(programFolder() + "config.ini", "[Setting]\r\nProfile=0\r\n");
        test::writeFile(programFolder() + "macrolist.ini", "[List]\r\n");
    }
    std::string programFolder() const { return m_dir.folder() + "program/"; }
    std::string dataFolder() const { return m_dir.folder() + "data/Orvane Vexa/"; }

    test::TempDir m_dir;
};

TEST_F(FirstRunTest, FirstStartCreatesTheFoldersAndCopiesBothFiles)
{
    installDefaultsOnFirstRun(programFolder(), dataFolder());
    EXPECT_TRUE(fs::is_directory(dataFolder() + "Macros"));
    EXPECT_EQ(test::readFile(dataFolder() + "config.ini"), "[Setting]\r\nProfile=0\r\n");
    EXPECT_EQ(test::readFile(dataFolder() + "macrolist.ini"), "[List]\r\n");
    EXPECT_TRUE(fs::is_empty(dataFolder() + "Macros"));
}

TEST_F(FirstRunTest, AnExistingConfigStopsEverything)
{
    fs::create_directories(dataFolder());
    test::writeFile(dataFolder() + "config.ini", "mine");
    test::writeFile(programFolder() + "config.ini", "newer");
    installDefaultsOnFirstRun(programFolder(), dataFolder());
    EXPECT_EQ(test::readFile(dataFolder() + "config.ini"), "mine");
    EXPECT_FALSE(fs::exists(dataFolder() + "macrolist.ini"));
    EXPECT_FALSE(fs::exists(dataFolder() + "Macros"));
}

TEST_F(FirstRunTest, MissingDefaultsAreIgnoredAndAnExistingListIsKept)
{
    fs::remove(programFolder() + "config.ini");
    fs::create_directories(dataFolder());
    test::writeFile(dataFolder() + "macrolist.ini", "old list");
    installDefaultsOnFirstRun(programFolder(), dataFolder());
    EXPECT_FALSE(fs::exists(dataFolder() + "config.ini"));
    EXPECT_TRUE(fs::is_directory(dataFolder() + "Macros"));
    EXPECT_EQ(test::readFile(dataFolder() + "macrolist.ini"), "old list");
}

} // namespace
} // namespace vexa
