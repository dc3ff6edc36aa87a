#pragma once

#include "core/config/config_model.h"
#include "core/config/file_error.h"

#include <array>
#include <string>

namespace vexa {

/// `dataFolder` (with its trailing "/") + "config.ini".
std::string configFileOf(const std::string& dataFolder);

/// Reads [Setting] and the current profile's [GROUPn] of config.ini into `config`; anything
/// missing takes its default (a missing or damaged KeyInfo keeps what `config` held). A file that
/// exists but cannot be read (not a regular file, larger than kMaxReadFileBytes, no permission)
/// reads as a missing one; the result then says why. Nothing for a missing file.
FileError loadConfig(const std::string& configPath, ConfigData& config);

/// Writes [Setting] and the current profile's lighting, key colours and keys as one file write.
/// WinKey, LedStage, the LED and flash states and App keep what the file holds.
/// False when the file could not be written; the file is then as it was and `why` (when given)
/// says why.
bool saveConfig(const std::string& configPath, const ConfigData& config, FileError* why = nullptr);

/// What a save of config.ini writes besides [Setting] and the current profile, and over what.
struct ConfigSave {
    /// Profiles whose group is written too (their lighting, key colours and keys), in the same
    /// single file write.
    std::array<bool, kProfileCount> otherProfiles {};
    /// The new file takes the place of whatever config.ini holds, without reading it: for a file
    /// that could not be read, after the user agreed to replace it.
    bool replaceUnread = false;
};
bool saveConfig(
    const std::string& configPath, const ConfigData& config, const ConfigSave& how, FileError* why = nullptr);

/// Reads [GROUPn] of config.ini into `profile` as loadConfig reads the current one. A group that
/// holds none of the profile's keys (or a missing file) gives the profile reset's defaults; so does
/// a file that cannot be read, and the result then says why.
FileError loadProfileGroup(const std::string& configPath, int profileIndex, ProfileData& profile);

/// Reads App of [GROUP0], [GROUP1] and [GROUP2] into the three profiles, so that any of them can
/// match the application in front.
void loadProfileApps(const std::string& configPath, ConfigData& config);

/// Writes the App of one profile to its [GROUPn]; false when the file could not be written (`why`,
/// when given, says why).
bool saveProfileApp(
    const std::string& configPath, int profileIndex, const ProfileData& profile, FileError* why = nullptr);

} // namespace vexa
