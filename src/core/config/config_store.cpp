#include "core/config/config_store.h"

#include "core/config/ini_file.h"
#include "core/config/profile_group.h"

namespace vexa {

namespace {

constexpr std::string_view kSettingSection = "Setting";

std::string groupSection(int32_t profile)
{
    return "GROUP" + std::to_string(profile);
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

} // namespace vexa
