#include "core/config/config_store.h"

#include "core/config/ini_file.h"
#include "core/config/profile_group.h"
#include "core/config/utf16_text.h"

#include <memory>

namespace vexa {

namespace {

constexpr std::string_view kSettingSection = "Setting";

std::string groupSection(int32_t profile)
{
    return "GROUP" + std::to_string(profile);
}

/// Whether the group holds any of the keys a profile is stored with.
bool hasProfileKeys(const IniFile& ini, std::string_view section)
{
    constexpr std::string_view kMissing = "\x01";
    for (const char* key : { "LedStyle", "KeyColor1", "ButtonFunc1", "App", "WinKey", "LedColor" }) {
        if (ini.ReadString(section, key, kMissing) != kMissing)
            return true;
    }
    return false;
}

} // namespace

std::string ConfigFilePath(const std::string& dataFolder)
{
    return dataFolder + "config.ini";
}

void LoadConfig(const std::string& configPath, ConfigData& config)
{
    IniFile ini(configPath);
    // Reads inside a batch share one parse of the file.
    IniWriteBatch batch(ini);
    config.Profile = ini.ReadInt(kSettingSection, "Profile", 0);
    config.TrayEnabled = ini.ReadInt(kSettingSection, "TrayEnabled", 1);
    config.OSDEnabled = ini.ReadInt(kSettingSection, "OSDEnabled", 1);

    const int32_t profile = (config.Profile >= 0 && config.Profile < PROFILE_COUNT) ? config.Profile : 0;
    readProfileGroup(ini, groupSection(profile), config.profiles[profile]);
}

bool SaveConfig(const std::string& configPath, const ConfigData& config)
{
    IniFile ini(configPath);
    IniWriteBatch batch(ini);
    ini.writeInt(kSettingSection, "Profile", config.Profile);
    ini.writeInt(kSettingSection, "TrayEnabled", config.TrayEnabled);
    ini.writeInt(kSettingSection, "OSDEnabled", config.OSDEnabled);

    const std::string section = groupSection(config.Profile);
    const ProfileData& profile = currentProfile(config);
    writeLightingValues(ini, section, profile);
    writeKeyColorsAndKeys(ini, section, profile);
    return batch.close();
}

void loadProfileGroup(const std::string& configPath, int profileIndex, ProfileData& profile)
{
    if (profileIndex < 0 || profileIndex >= PROFILE_COUNT)
        return;
    auto defaults = std::make_unique<ConfigData>(); // large: on the heap
    ResetProfile(*defaults, 0);
    profile = defaults->profiles[0];
    IniFile ini(configPath);
    IniWriteBatch batch(ini);
    const std::string section = groupSection(profileIndex);
    if (hasProfileKeys(ini, section))
        readProfileGroup(ini, section, profile);
}

void loadProfileApps(const std::string& configPath, ConfigData& config)
{
    IniFile ini(configPath);
    IniWriteBatch batch(ini);
    for (int p = 0; p < PROFILE_COUNT; ++p)
        copyToField(ini.ReadString(groupSection(p), "App", ""), config.profiles[p].App);
}

bool saveProfileApp(const std::string& configPath, int profileIndex, const ProfileData& profile)
{
    if (profileIndex < 0 || profileIndex >= PROFILE_COUNT)
        return false;
    IniFile ini(configPath);
    return ini.WriteString(groupSection(profileIndex), "App", fieldText(profile.App));
}

} // namespace vexa
