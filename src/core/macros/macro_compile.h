#pragma once

#include "core/config/config_model.h"
#include "core/macros/macro_model.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

/// The keyboard step of one macro entry: a delay (type 5, its milliseconds), or a key or mouse
/// button down (value 1) or up (any other value) with the virtual-key code of the entry's code.
KeyInfoStep compileStep(const MacroEvent& event);

/// Rebuilds the `KeyInfo` of key index `key` (0..103) in the current profile of both
/// configuration copies from macro file `name` in `macroFolder`: the first min(Count, 1000)
/// entries become steps, the rest is zero. Returns "Count" as read from the file: 0 when the file
/// is missing or the name not usable (macroPath), -1 only when the file itself says so. An
/// unreadable event block compiles as zero entries. A key index out of range changes nothing
/// and returns 0.
int32_t compileMacroForKey(const std::string& macroFolder, std::string_view name, int key, ConfigData& workingConfig,
    ConfigData& appliedConfig);

} // namespace vexa
