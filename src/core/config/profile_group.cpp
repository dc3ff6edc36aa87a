#include "core/config/profile_group.h"

#include "core/config/ini_file.h"
#include "core/config/utf16_text.h"

#include <bit>
#include <span>
#include <string>

namespace vexa {

static_assert(std::endian::native == std::endian::little, "KeyInfo is stored as its little-endian byte image");

namespace {

constexpr int32_t kNeverSet = -1;

std::string numbered(std::string_view name, int number)
{
    return std::string(name) + std::to_string(number);
}

std::span<uint8_t> bytesOf(KeyInfoSteps& steps)
{
    return std::span(reinterpret_cast<uint8_t*>(steps.data()), kKeyInfoBytes);
}

std::span<const uint8_t> bytesOf(const KeyInfoSteps& steps)
{
    return std::span(reinterpret_cast<const uint8_t*>(steps.data()), kKeyInfoBytes);
}

void readText(const IniFile& ini, std::string_view section, const std::string& key, TextField& field)
{
    copyToField(ini.readString(section, key, ""), field);
}

} // namespace

bool hasProfileKeys(const IniFile& ini, std::string_view section)
{
    constexpr std::string_view kMissing = "\x01";
    for (const char* key : { "LedStyle", "KeyColor1", "ButtonFunc1", "App", "WinKey", "LedColor" }) {
        if (ini.readString(section, key, kMissing) != kMissing)
            return true;
    }
    return false;
}

void readProfileGroup(const IniFile& ini, std::string_view section, ProfileData& profile)
{
    profile.WinKey = ini.readInt(section, "WinKey", 0);
    profile.LedStage = ini.readInt(section, "LedStage", 3);
    for (int i = 0; i < 5; ++i) {
        profile.LEDState[i] = ini.readInt(section, numbered("LEDState", i + 1), kDefaultLedState[i]);
        profile.FlashState[i] = ini.readInt(section, numbered("FlashState", i + 1), kDefaultFlashState[i]);
    }
    profile.LedStyle = ini.readInt(section, "LedStyle", 0);
    profile.LedDirect = ini.readInt(section, "LedDirect", 3);
    profile.LedIntensity = ini.readInt(section, "LedIntensity", 255);
    profile.LedSpeed = ini.readInt(section, "LedSpeed", 3);
    profile.LedAlpha = ini.readInt(section, "LedAlpha", 0);
    profile.ColorIndex = ini.readInt(section, "ColorIndex", 0);
    profile.LedColor = static_cast<uint32_t>(ini.readInt(section, "LedColor", 0));
    readText(ini, section, "App", profile.App);

    for (int position = 1; position <= kLedCount; ++position)
        profile.KeyColor[position - 1]
            = ini.readInt(section, numbered("KeyColor", position), position <= kKeyCount ? 0 : 1);

    for (int number = 1; number <= kKeyCount; ++number) {
        KeyAssignment& key = profile.keys[number - 1];
        key.ButtonFunc = static_cast<uint8_t>(ini.readInt(section, numbered("ButtonFunc", number), kNeverSet));
        key.KeyNumber = static_cast<uint8_t>(ini.readInt(section, numbered("KeyNumber", number), kNeverSet));
        readText(ini, section, numbered("MacroName", number), key.MacroName);
        // A damaged entry keeps the previous steps; they are rebuilt at the next key upload.
        ini.readStruct(section, numbered("KeyInfo", number), bytesOf(key.KeyInfo));
    }
}

void writeCarriedSettings(IniFile& ini, std::string_view section, const ProfileData& profile)
{
    ini.writeInt(section, "WinKey", profile.WinKey);
    ini.writeInt(section, "LedStage", profile.LedStage);
    for (int i = 0; i < 5; ++i) {
        ini.writeInt(section, numbered("LEDState", i + 1), profile.LEDState[i]);
        ini.writeInt(section, numbered("FlashState", i + 1), profile.FlashState[i]);
    }
}

void writeLightingValues(IniFile& ini, std::string_view section, const ProfileData& profile)
{
    ini.writeInt(section, "ColorIndex", profile.ColorIndex);
    ini.writeInt(section, "LedColor", static_cast<int32_t>(profile.LedColor));
    ini.writeInt(section, "LedStyle", profile.LedStyle);
    ini.writeInt(section, "LedDirect", profile.LedDirect);
    ini.writeInt(section, "LedIntensity", profile.LedIntensity);
    ini.writeInt(section, "LedSpeed", profile.LedSpeed);
    ini.writeInt(section, "LedAlpha", profile.LedAlpha);
}

void writeKeyColorsAndKeys(IniFile& ini, std::string_view section, const ProfileData& profile)
{
    for (int position = 1; position <= kLedCount; ++position)
        ini.writeInt(section, numbered("KeyColor", position), profile.KeyColor[position - 1]);

    for (int number = 1; number <= kKeyCount; ++number) {
        const KeyAssignment& key = profile.keys[number - 1];
        ini.writeInt(section, numbered("ButtonFunc", number), key.ButtonFunc);
        ini.writeInt(section, numbered("KeyNumber", number), key.KeyNumber);
        ini.writeString(section, numbered("MacroName", number), fieldText(key.MacroName));
        ini.writeStruct(section, numbered("KeyInfo", number), bytesOf(key.KeyInfo));
    }
}

} // namespace vexa
