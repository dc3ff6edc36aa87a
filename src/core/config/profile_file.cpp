#include "core/config/profile_file.h"

#include "core/config/ini_file.h"
#include "core/config/profile_group.h"
#include "core/config/utf16_text.h"

#include <cerrno>
#include <unistd.h>

namespace vexa {

namespace {

constexpr std::string_view kProfileSection = "GROUP";

} // namespace

bool writeProfileFile(const std::string& path, const ProfileData& profile, FileError* why)
{
    IniFile ini(path);
    IniWriteBatch batch(ini);
    writeCarriedSettings(ini, kProfileSection, profile);
    writeLightingValues(ini, kProfileSection, profile);
    ini.writeString(kProfileSection, "App", fieldText(profile.App));
    writeKeyColorsAndKeys(ini, kProfileSection, profile);
    if (batch.close())
        return true;
    if (why)
        *why = ini.error();
    return false;
}

FileError readProfileFile(const std::string& path, ProfileData& profile)
{
    // A missing file would read like an empty one.
    if (::access(path.c_str(), F_OK) != 0)
        return FileError::system(errno);
    IniFile ini(path);
    IniWriteBatch batch(ini);
    if (ini.error().failed())
        return ini.error();
    if (!hasProfileKeys(ini, kProfileSection))
        return FileError::of(FileError::Kind::WrongContent);
    readProfileGroup(ini, kProfileSection, profile);
    return {};
}

} // namespace vexa
