#include "core/config/profile_file.h"

#include "core/config/ini_file.h"
#include "core/config/profile_group.h"
#include "core/config/utf16_text.h"

namespace vexa {

namespace {

constexpr std::string_view kProfileSection = "GROUP";

} // namespace

bool WriteProfileFile(const std::string& path, const ProfileData& profile)
{
    IniFile ini(path);
    IniWriteBatch batch(ini);
    WriteCarriedSettings(ini, kProfileSection, profile);
    WriteLightingValues(ini, kProfileSection, profile);
    ini.WriteString(kProfileSection, "App", FieldText(profile.App));
    WriteKeyColorsAndKeys(ini, kProfileSection, profile);
    return batch.close();
}

void ReadProfileFile(const std::string& path, ProfileData& profile)
{
    IniFile ini(path);
    IniWriteBatch batch(ini);
    ReadProfileGroup(ini, kProfileSection, profile);
}

} // namespace vexa
