#include "macros/macro_file.h"

#include "app/ini_file.h"
#include "macros/macro_path.h"

namespace vexa {

namespace {

constexpr std::string_view kSection = "Setting";
constexpr std::string_view kPathKey = "MacroFilePath";
constexpr std::string_view kCountKey = "Count";
constexpr std::string_view kEventsKey = "MacroSetting_0"; // "MacroSetting_%d", only index 0 exists

void putLittleEndian(uint32_t value, uint8_t* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getLittleEndian(const uint8_t* in)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

} // namespace

MacroEventBytes EncodeMacroEvents(const MacroEvents& events)
{
    MacroEventBytes bytes {};
    for (size_t i = 0; i < events.size(); ++i) {
        putLittleEndian(static_cast<uint32_t>(events[i].value), &bytes[8 * i]);
        putLittleEndian(events[i].code, &bytes[8 * i + 4]);
    }
    return bytes;
}

MacroEvents DecodeMacroEvents(std::span<const uint8_t, MACRO_EVENT_BYTES> bytes)
{
    MacroEvents events {};
    for (size_t i = 0; i < events.size(); ++i) {
        events[i].value = static_cast<int32_t>(getLittleEndian(&bytes[8 * i]));
        events[i].code = getLittleEndian(&bytes[8 * i + 4]);
    }
    return events;
}

bool WriteMacroFile(const std::string& path, const CurrentMacro& macro)
{
    const MacroEventBytes bytes = EncodeMacroEvents(macro.events);
    IniFile file(path);
    IniWriteBatch batch(file);
    file.WriteString(kSection, kPathKey, path);
    file.WriteInt(kSection, kCountKey, macro.count);
    file.WriteStruct(kSection, kEventsKey, bytes);
    return batch.close();
}

int32_t ReadMacroCount(const IniFile& file)
{
    return file.ReadInt(kSection, kCountKey, 0);
}

bool ReadMacroEvents(const IniFile& file, MacroEvents& events)
{
    // Zeroed first: the struct reader leaves the buffer untouched when it fails, and an
    // unreadable block must never show what was there before.
    MacroEventBytes bytes {};
    const bool read = file.ReadStruct(kSection, kEventsKey, bytes);
    events = DecodeMacroEvents(bytes);
    return read;
}

bool LoadMacroEvents(const std::string& macroFolder, std::string_view name, MacroEvents& events)
{
    const std::optional<std::string> path = MacroPath(macroFolder, name);
    if (!path) {
        events.fill({});
        return false;
    }
    const IniFile file(*path);
    return ReadMacroEvents(file, events);
}

} // namespace vexa
