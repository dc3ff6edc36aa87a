#pragma once

#include "core/config/config_model.h"

#include <string_view>

namespace vexa {

class IniFile;

// The keys of one profile's INI section, shared by config.ini ([GROUPn]) and profile files
// ([GROUP]). Each function reads or writes in the order both files use.

/// WinKey, LedStage, the LED and flash states, the lighting values, App, KeyColor1..106 and
/// every key's ButtonFunc, KeyNumber, MacroName and KeyInfo, each with its default; a KeyInfo
/// that cannot be read is left as it was.
void readProfileGroup(const IniFile& ini, std::string_view section, ProfileData& profile);

/// Whether the section holds any of the keys a profile is stored with.
bool hasProfileKeys(const IniFile& ini, std::string_view section);

/// WinKey, LedStage and LEDStateN/FlashStateN: the values only profile files carry.
void writeCarriedSettings(IniFile& ini, std::string_view section, const ProfileData& profile);

/// ColorIndex, LedColor, LedStyle, LedDirect, LedIntensity, LedSpeed, LedAlpha.
void writeLightingValues(IniFile& ini, std::string_view section, const ProfileData& profile);

/// KeyColor1..106, then for key 1..104: ButtonFunc, KeyNumber, MacroName, KeyInfo.
void writeKeyColorsAndKeys(IniFile& ini, std::string_view section, const ProfileData& profile);

} // namespace vexa
