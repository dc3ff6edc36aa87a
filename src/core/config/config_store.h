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

} // namespace vexa
