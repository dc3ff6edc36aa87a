#include "core/config/profile_file.h"

#include "core/config/ini_file.h"
#include "core/config/profile_group.h"
#include "core/config/utf16_text.h"

namespace vexa {

namespace {

constexpr std::string_view kProfileSection = "GROUP";

} // namespace

bool writeProfileFile(const std::string& path, const ProfileData& profile)
{
    IniFile ini(path);
    IniWriteBatch batch(ini);
    writeCarriedSettings(ini, kProfileSection, profile);
    writeLightingValues(ini, kProfileSection, profile);
    ini.WriteString(kProfileSection, "App", fieldText(profile.App));
    writeKeyColorsAndKeys(ini, kProfileSection, profile);
    return batch.close();
}

void readProfileFile(const std::string& path, ProfileData& profile)
{
    IniFile ini(path);
    IniWriteBatch batch(ini);
    readProfileGroup(ini, kProfileSection, profile);
}

} // namespace vexa
