// SPDX-License-Identifier: GPL-3.0-or-later
// Where the service keeps what the configurator last gave it, and how it takes over the files
// that systemd's StateDirectory= of earlier units put in the configuration folder.

#include "core/device/service_frame.h"
#include "kept_settings.h"
#include "service_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/// The variables the folders come from, set for one case and put back afterwards.
class Environment {
public:
    Environment()
    {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~Environment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    void set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
    }

    static constexpr const char* NAMES[]
        = { "STATE_DIRECTORY", "VEXA_TAPDECK_KEEP_SETTINGS", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "HOME" };

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(KeptSettingsFolder, TheUnitsAskGivesTheXdgStateFolder)
{
    struct Case {
        const char* stateDirectory;
        const char* keep;
        const char* stateHome;
        const char* configHome;
        const char* home;
        const char* folder;
        const char* earlier;
    };
    const Case cases[] = {
        // Started by hand or by the configurator: nothing is kept.
        { nullptr, nullptr, "/s", "/c", "/h", "", "" },
        { nullptr, "0", "/s", "/c", "/h", "", "" },
        // The user unit asks: the XDG state folder, and the folder earlier units' StateDirectory= made.
        { nullptr, "1", "/s", "/c", "/h", "/s/VexaTapdeck", "/c/VexaTapdeck" },
        { nullptr, "1", nullptr, nullptr, "/h", "/h/.local/state/VexaTapdeck", "/h/.config/VexaTapdeck" },
        { nullptr, "1", "relative", "relative", "/h", "/h/.local/state/VexaTapdeck", "/h/.config/VexaTapdeck" },
        { nullptr, "1", nullptr, nullptr, nullptr, "", "" },
        // A unit with StateDirectory= names its own folder, and there is nothing to take over.
        { "/var/x:/var/y", "1", "/s", "/c", "/h", "/var/x", "" },
        { "relative", nullptr, "/s", "/c", "/h", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keep ? c.keep : "-") + " " + (c.stateDirectory ? c.stateDirectory : "-") + " "
            + (c.stateHome ? c.stateHome : "-") + " " + (c.home ? c.home : "-"));
        Environment environment;
        environment.set("STATE_DIRECTORY", c.stateDirectory);
        environment.set("VEXA_TAPDECK_KEEP_SETTINGS", c.keep);
        environment.set("XDG_STATE_HOME", c.stateHome);
        environment.set("XDG_CONFIG_HOME", c.configHome);
        environment.set("HOME", c.home);
        EXPECT_EQ(KeptSettings::folderFromEnvironment(), c.folder);
        EXPECT_EQ(KeptSettings::earlierFolderFromEnvironment(), c.earlier);
    }
}

class KeptSettingsTakeOver : public ::testing::Test {
protected:
    std::string folder() const { return m_root.folder() + "/home/.local/state/VexaTapdeck"; }
    std::string earlier() const { return m_root.folder() + "/home/.config/VexaTapdeck"; }

    void seed(const std::string& inFolder, const std::string& name, const std::string& text)
    {
        fs::create_directories(inFolder);
        std::ofstream(inFolder + "/" + name, std::ios::binary) << text;
    }

    TemporaryRuntime m_root;
};

TEST_F(KeptSettingsTakeOver, AFreshStateFolderTakesTheEarlierFilesAndTheEarlierFolderGoes)
{
    seed(earlier(), "light-effect.json", "effect");
    seed(earlier(), "macro-keys", "keys");
    fs::create_directories(m_root.folder() + "/home/.config");
    const KeptSettings kept(folder(), earlier());
    std::string error;
    ASSERT_TRUE(kept.prepare(error)) << error;

    EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(m_root.folder() + "/home/.local/state").permissions() & fs::perms::all, fs::perms::owner_all)
        << "the parents it made are private too";
    EXPECT_EQ(readFile(folder() + "/light-effect.json"), "effect");
    EXPECT_EQ(readFile(folder() + "/macro-keys"), "keys");
    EXPECT_FALSE(fs::exists(earlier())) << "the emptied earlier folder stays behind";
    std::vector<KeptSettings::Problem> problems;
    const std::vector<KeptSettings::Setting> loaded = kept.load(problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].cmd, kCmdLightEffect);
    EXPECT_EQ(loaded[1].cmd, kKmIoConfigFilter);
}

TEST_F(KeptSettingsTakeOver, FilesOfTheStateFolderWinAndOtherFilesStay)
{
    seed(folder(), "light-effect.json", "new effect");
    seed(earlier(), "light-effect.json", "old effect");
    seed(earlier(), "light-keys.json", "old keys");
    seed(earlier(), "notes.txt", "the user's own");
    std::string error;
    ASSERT_TRUE(KeptSettings(folder(), earlier()).prepare(error)) << error;

    EXPECT_EQ(readFile(folder() + "/light-effect.json"), "new effect");
    EXPECT_EQ(readFile(folder() + "/light-keys.json"), "old keys");
    EXPECT_EQ(readFile(earlier() + "/light-effect.json"), "old effect") << "not taken over, not lost";
    EXPECT_EQ(readFile(earlier() + "/notes.txt"), "the user's own");
}

TEST_F(KeptSettingsTakeOver, AFolderThatCannotBeMadeIsAnErrorThatNamesIt)
{
    seed(m_root.folder() + "/home/.local", "state", "a file where the folder belongs");
    std::string error;
    EXPECT_FALSE(KeptSettings(folder(), earlier()).prepare(error));
    EXPECT_NE(error.find(m_root.folder() + "/home/.local/state"), std::string::npos) << error;
}

} // namespace
} // namespace vexa::test
