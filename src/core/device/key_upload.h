#pragma once

#include "core/config/config_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

/// A key that plays a macro: function kButtonFuncMacro and a macro name.
bool isMacroKey(const KeyAssignment& key);

/// The key upload up to the payload: copies the current profile's key assignments from
/// `working` to `applied`, compiles every macro key from its file in `macroFolder` (both copies'
/// KeyInfo), stores the count's low 8 bits in `applied`'s KeyNumber (a count of -1 makes the key
/// plain in `applied` only) and returns the key-filter payload of the macro keys. A count above
/// kKeyInfoSteps sends the kKeyInfoSteps steps the key holds.
std::vector<uint8_t> buildKeyUpload(const std::string& macroFolder, ConfigData& working, ConfigData& applied);

/// Re-reads the macro of every macro key of `working`'s current profile: KeyInfo in both copies,
/// KeyNumber in `working`; a count of -1 makes the key plain in `working`.
void refreshMacroKeys(const std::string& macroFolder, ConfigData& working, ConfigData& applied);

} // namespace vexa
