#pragma once

#include "core/config/config_model.h"

#include <array>
#include <cstdint>
#include <string>

namespace vexa {

// The two lighting requests of the keyboard service: the effect (kCmdLightEffect) and the
// per-key colours (kCmdLightKeys), both JSON text.

enum class Commit { No, Yes };

/// What the lighting requests are made from: a copy of the current profile's lighting fields,
/// small enough to take on the user-interface thread for every preview.
struct LightingSettings {
    int32_t LedStyle = 0;
    int32_t LedDirect = 0;
    int32_t LedSpeed = 0;
    int32_t LedIntensity = 0;
    int32_t LedAlpha = 0;
    int32_t ColorIndex = 0;
    std::array<int32_t, kLedCount> KeyColor {};
};

LightingSettings lightingSettingsOf(const ProfileData& profile);

/// The device mode of an effect; a style outside 0..9 is passed on unchanged.
int32_t deviceModeOf(int32_t ledStyle);

/// The "color" word of the effect request; the commit flag adds 0x1000000.
int32_t lightingColorWord(const LightingSettings& settings, Commit commit);

/// A colour position's value in the per-key request: 0x00BBGGRR turned into 0x00RRGGBB; 0 for
/// -1 (no colour) and, in the per-key mode (device mode 10), for 1.
int32_t keyColorValue(int32_t keyColor, int32_t deviceMode);

std::string lightingEffectRequest(const LightingSettings& settings, Commit commit);

/// Lists every colour position in the per-key mode, otherwise the two extra positions 104, 105.
std::string lightingKeysRequest(const LightingSettings& settings);

} // namespace vexa
