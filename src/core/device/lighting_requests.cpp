#include "core/device/lighting_requests.h"

#include "core/config/key_codes.h"

#include <cstdio>

namespace vexa {

namespace {

constexpr int32_t kPerKeyMode = 10;
constexpr std::array<int32_t, 10> kDeviceModes = { 3, 2, 1, 6, 9, 7, 5, 8, 4, 10 };

int32_t low8(int32_t value)
{
    return value & 0xFF;
}

} // namespace

LightingSettings lightingSettingsOf(const ProfileData& profile)
{
    LightingSettings settings;
    settings.LedStyle = profile.LedStyle;
    settings.LedDirect = profile.LedDirect;
    settings.LedSpeed = profile.LedSpeed;
    settings.LedIntensity = profile.LedIntensity;
    settings.LedAlpha = profile.LedAlpha;
    settings.ColorIndex = profile.ColorIndex;
    settings.KeyColor = profile.KeyColor;
    return settings;
}

int32_t deviceModeOf(int32_t ledStyle)
{
    if (ledStyle < 0 || ledStyle >= static_cast<int32_t>(kDeviceModes.size()))
        return ledStyle;
    return kDeviceModes[static_cast<size_t>(ledStyle)];
}

int32_t lightingColorWord(const LightingSettings& settings, Commit commit)
{
    int32_t color = settings.LedStyle == 6
        ? low8(settings.LedIntensity) + 256 * low8(settings.LedAlpha) + 65536 * low8(settings.ColorIndex)
        : low8(settings.LedIntensity) + 256 * low8(settings.ColorIndex);
    if (commit == Commit::Yes)
        color += 0x1000000;
    return color;
}

int32_t keyColorValue(int32_t keyColor, int32_t deviceMode)
{
    if (keyColor == -1 || (keyColor == 1 && deviceMode == kPerKeyMode))
        return 0;
    const int32_t red = keyColor & 0xFF;
    const int32_t green = (keyColor >> 8) & 0xFF;
    const int32_t blue = (keyColor >> 16) & 0xFF;
    return red * 65536 + green * 256 + blue;
}

std::string lightingEffectRequest(const LightingSettings& settings, Commit commit)
{
    char text[200];
    std::snprintf(text, sizeof text,
        "{\"mode\":%d,\"direction\":%d,\"speed\":%d,\"duration\":0,\"color\":%d,\"custom_keys\":[]}",
        deviceModeOf(settings.LedStyle), settings.LedDirect, settings.LedSpeed, lightingColorWord(settings, commit));
    return text;
}

std::string lightingKeysRequest(const LightingSettings& settings)
{
    const int32_t mode = deviceModeOf(settings.LedStyle);
    std::string keys;
    std::string colors;
    for (int i = mode == kPerKeyMode ? 0 : 104; i < kLedCount; ++i) {
        if (!keys.empty()) {
            keys += ',';
            colors += ',';
        }
        keys += std::to_string(virtualKeyOfCode(codeOfPosition(i)));
        colors += std::to_string(keyColorValue(settings.KeyColor[static_cast<size_t>(i)], mode));
    }
    return "{\"profile_id\":1,\"mode\":1,\"keys\":[" + keys + "],\"colors\":[" + colors + "]}";
}

} // namespace vexa
