#include "core/macros/macro_file.h"

#include "core/config/ini_file.h"
#include "core/macros/macro_path.h"

#include <bit>
#include <cstring>

namespace vexa {

namespace {

constexpr std::string_view kSection = "Setting";
constexpr std::string_view kPathKey = "MacroFilePath";
constexpr std::string_view kCountKey = "Count";
constexpr std::string_view kEventsKey = "MacroSetting_0"; // "MacroSetting_%d", only index 0 exists

} // namespace

// The file holds the entries' own little-endian image (value, then code), so on this host the
// block is the array's memory.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(MacroEvents) == kMacroEventBytes);

MacroEventBytes encodeMacroEvents(const MacroEvents& events)
{
    MacroEventBytes bytes;
    std::memcpy(bytes.data(), events.data(), bytes.size());
    return bytes;
}

MacroEvents decodeMacroEvents(std::span<const uint8_t, kMacroEventBytes> bytes)
{
    MacroEvents events;
    std::memcpy(events.data(), bytes.data(), bytes.size());
    return events;
}

bool writeMacroFile(const std::string& path, const CurrentMacro& macro, FileError* why)
{
    const MacroEventBytes bytes = encodeMacroEvents(macro.events);
    IniFile file(path);
    IniWriteBatch batch(file);
    file.writeString(kSection, kPathKey, path);
    file.writeInt(kSection, kCountKey, macro.count);
    file.writeStruct(kSection, kEventsKey, bytes);
    if (batch.close())
        return true;
    if (why)
        *why = file.error();
    return false;
}

int32_t readMacroCount(const IniFile& file)
{
    return file.readInt(kSection, kCountKey, 0);
}

bool readMacroEvents(const IniFile& file, MacroEvents& events)
{
    // Zeroed first: the struct reader leaves the buffer untouched when it fails, and an
    // unreadable block must never show what was there before.
    MacroEventBytes bytes {};
    const bool read = file.readStruct(kSection, kEventsKey, bytes);
    events = decodeMacroEvents(bytes);
    return read;
}

bool loadMacroEvents(const std::string& macroFolder, std::string_view name, MacroEvents& events)
{
    const std::optional<std::string> path = macroPath(macroFolder, name);
    if (!path) {
        events.fill({});
        return false;
    }
    const IniFile file(*path);
    return readMacroEvents(file, events);
}

} // namespace vexa
