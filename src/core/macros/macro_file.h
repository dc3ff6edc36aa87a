#pragma once

#include "core/config/file_error.h"
#include "core/macros/macro_model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexa {

class IniFile;

// A macro file (also an exported "*.mac" file) is section "Setting" with "MacroFilePath" (where
// the file was written; never read back), "Count" (entries in use) and "MacroSetting_0" (the
// whole event array as struct text: 8000 bytes, 16002 characters with the checksum).

constexpr size_t kMacroEventBytes = sizeof(MacroEvents); // 8000
static_assert(kMacroEventBytes == 8000);
using MacroEventBytes = std::array<uint8_t, kMacroEventBytes>;

/// The file image of the event array: entry i at byte 8 * i, value then code, little-endian.
MacroEventBytes encodeMacroEvents(const MacroEvents& events);
MacroEvents decodeMacroEvents(std::span<const uint8_t, kMacroEventBytes> bytes);

/// Writes the three keys of `macro` to `path` in one file write ("MacroFilePath" = `path`);
/// false when the file could not be written (it is then as it was); `why` (when given) says why.
bool writeMacroFile(const std::string& path, const CurrentMacro& macro, FileError* why = nullptr);

/// Reads "Count" of an open macro file (0 when missing).
int32_t readMacroCount(const IniFile& file);
/// Reads the event block of an open macro file; false (events all zero) when it is missing or
/// not readable struct text.
bool readMacroEvents(const IniFile& file, MacroEvents& events);

/// Reads the event block of macro `name` in `macroFolder` for editing. When the name is not
/// usable (macroPath), the file is missing or its block is unreadable, `events` is all zero and
/// the result is false. The count is the caller's (CurrentMacro::countLoadedEvents).
bool loadMacroEvents(const std::string& macroFolder, std::string_view name, MacroEvents& events);

} // namespace vexa
