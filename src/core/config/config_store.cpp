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

} // namespace

std::string configFileOf(const std::string& dataFolder)
{
    return dataFolder + "config.ini";
}

FileError loadConfig(const std::string& configPath, ConfigData& config)
{
    IniFile ini(configPath);
    // Reads inside a batch share one parse of the file.
    IniWriteBatch batch(ini);
    const FileError unread = ini.error();
    config.Profile = ini.readInt(kSettingSection, "Profile", 0);
    config.TrayEnabled = ini.readInt(kSettingSection, "TrayEnabled", 1);
    config.OSDEnabled = ini.readInt(kSettingSection, "OSDEnabled", 1);

    const int32_t profile = (config.Profile >= 0 && config.Profile < kProfileCount) ? config.Profile : 0;
    readProfileGroup(ini, groupSection(profile), config.profiles[profile]);
    return unread;
}

bool saveConfig(const std::string& configPath, const ConfigData& config, FileError* why)
{
    return saveConfig(configPath, config, ConfigSave {}, why);
}

bool saveConfig(const std::string& configPath, const ConfigData& config, const ConfigSave& how, FileError* why)
{
    IniFile ini(configPath);
    IniWriteBatch batch(ini, how.replaceUnread ? IniFile::BatchStart::Empty : IniFile::BatchStart::FromFile);
    ini.writeInt(kSettingSection, "Profile", config.Profile);
    ini.writeInt(kSettingSection, "TrayEnabled", config.TrayEnabled);
    ini.writeInt(kSettingSection, "OSDEnabled", config.OSDEnabled);

    const auto writeGroup = [&](const std::string& section, const ProfileData& profile) {
        writeLightingValues(ini, section, profile);
        // A new file keeps nothing of the old one: the binding the program holds goes into it.
        if (how.replaceUnread)
            ini.writeString(section, "App", fieldText(profile.App));
        writeKeyColorsAndKeys(ini, section, profile);
    };
    writeGroup(groupSection(config.Profile), currentProfile(config));
    for (int p = 0; p < kProfileCount; ++p) {
        if (p != config.Profile && how.otherProfiles[static_cast<size_t>(p)])
            writeGroup(groupSection(p), config.profiles[static_cast<size_t>(p)]);
    }
    if (batch.close())
        return true;
    if (why)
        *why = ini.error();
    return false;
}

FileError loadProfileGroup(const std::string& configPath, int profileIndex, ProfileData& profile)
{
    if (profileIndex < 0 || profileIndex >= kProfileCount)
        return {};
    auto defaults = std::make_unique<ConfigData>(); // large: on the heap
    resetProfileToDefaults(*defaults, 0);
    profile = defaults->profiles[0];
    IniFile ini(configPath);
    IniWriteBatch batch(ini);
    const std::string section = groupSection(profileIndex);
    if (hasProfileKeys(ini, section))
        readProfileGroup(ini, section, profile);
    return ini.error();
}

void loadProfileApps(const std::string& configPath, ConfigData& config)
{
    IniFile ini(configPath);
    IniWriteBatch batch(ini);
    for (int p = 0; p < kProfileCount; ++p)
        copyToField(ini.readString(groupSection(p), "App", ""), config.profiles[p].App);
}

bool saveProfileApp(const std::string& configPath, int profileIndex, const ProfileData& profile, FileError* why)
{
    if (profileIndex < 0 || profileIndex >= kProfileCount)
        return false;
    IniFile ini(configPath);
    if (ini.writeString(groupSection(profileIndex), "App", fieldText(profile.App)))
        return true;
    if (why)
        *why = ini.error();
    return false;
}

} // namespace vexa
