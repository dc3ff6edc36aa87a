#pragma once

#include "core/config/config_model.h"

#include <string>

namespace vexa {

/// `dataFolder` (with its trailing "/") + "config.ini".
std::string ConfigFilePath(const std::string& dataFolder);

/// Reads [Setting] and the current profile's [GROUPn] of config.ini into `config`; anything
/// missing takes its default (a missing or damaged KeyInfo keeps what `config` held).
void LoadConfig(const std::string& configPath, ConfigData& config);

/// Writes [Setting] and the current profile's lighting, key colours and keys as one file write.
/// WinKey, LedStage, the LED and flash states and App keep what the file holds.
/// False when the file could not be written; the file is then as it was.
bool SaveConfig(const std::string& configPath, const ConfigData& config);

/// Reads [GROUPn] of config.ini into `profile` as LoadConfig reads the current one. A group that
/// holds none of the profile's keys (or a missing file) gives the profile reset's defaults.
void loadProfileGroup(const std::string& configPath, int profileIndex, ProfileData& profile);

/// Reads App of [GROUP0], [GROUP1] and [GROUP2] into the three profiles, so that any of them can
/// match the application in front.
void loadProfileApps(const std::string& configPath, ConfigData& config);

/// Writes the App of one profile to its [GROUPn]; false when the file could not be written.
bool saveProfileApp(const std::string& configPath, int profileIndex, const ProfileData& profile);

} // namespace vexa
