#include "core/config/config_model.h"

#include <algorithm>

namespace vexa {

namespace {

// Out-of-range checks are made on the values taken as unsigned, so negatives fail them too.
bool isAbove(int32_t value, uint32_t maximum)
{
    return static_cast<uint32_t>(value) > maximum;
}
bool isOutside(int32_t value, uint32_t minimum, uint32_t maximum)
{
    return static_cast<uint32_t>(value) < minimum || static_cast<uint32_t>(value) > maximum;
}

void validateProfile(ProfileData& profile)
{
    if (profile.WinKey != 0 && profile.WinKey != 1)
        profile.WinKey = 0;
    if (isAbove(profile.LedStage, 4))
        profile.LedStage = 3;
    for (size_t i = 0; i < 5; ++i) {
        if (isOutside(profile.LEDState[i], 1, 4))
            profile.LEDState[i] = kDefaultLedState[i];
        if (isOutside(profile.FlashState[i], 1, 4))
            profile.FlashState[i] = kDefaultFlashState[i];
    }
    if (isAbove(profile.LedStyle, 9))
        profile.LedStyle = 0;
    if (isAbove(profile.LedDirect, 5))
        profile.LedDirect = 3;
    if (isAbove(profile.LedIntensity, 255))
        profile.LedIntensity = 255;
    if (isOutside(profile.LedSpeed, 1, 5))
        profile.LedSpeed = 3;
    if (isAbove(profile.LedAlpha, 148))
        profile.LedAlpha = 0;
    for (KeyAssignment& key : profile.keys) {
        if (key.ButtonFunc != kButtonFuncNone && key.ButtonFunc != kButtonFuncMacro)
            key.ButtonFunc = kButtonFuncNone;
    }
}

} // namespace

ProfileData& currentProfile(ConfigData& config)
{
    const bool valid = config.Profile >= 0 && config.Profile < kProfileCount;
    return config.profiles[valid ? config.Profile : 0];
}

const ProfileData& currentProfile(const ConfigData& config)
{
    return currentProfile(const_cast<ConfigData&>(config));
}

void setInitialValues(ConfigData& config)
{
    config.reserved = 0;
    config.Profile = -1;
    config.TrayEnabled = -1;
    config.OSDEnabled = -1;
    for (ProfileData& profile : config.profiles) {
        profile.LedStage = -1;
        profile.LEDState.fill(-1);
        profile.FlashState.fill(-1);
        profile.LedColor = 0xFFFFFFFFu;
        profile.ColorIndex = -1;
        profile.LedStyle = -1;
        profile.LedDirect = -1;
        profile.LedIntensity = -1;
        profile.LedSpeed = -1;
        profile.LedAlpha = -1;
        profile.KeyColor.fill(-1);
        profile.WinKey = -1;
        profile.App.fill(u'\0');
        for (KeyAssignment& key : profile.keys) {
            key.ButtonFunc = kByteNeverSet;
            key.KeyNumber = kByteNeverSet;
            key.KeyInfo.fill(KeyInfoStep {});
            key.MacroName.fill(u'\0');
        }
    }
}

void validateConfig(ConfigData& config)
{
    if (isAbove(config.Profile, 2))
        config.Profile = 0;
    if (config.TrayEnabled != 0 && config.TrayEnabled != 1)
        config.TrayEnabled = 1;
    if (config.OSDEnabled != 0 && config.OSDEnabled != 1)
        config.OSDEnabled = 1;
    for (ProfileData& profile : config.profiles)
        validateProfile(profile);
}

void setLightingDefaults(ProfileData& profile)
{
    profile.LedColor = 0;
    profile.ColorIndex = 0;
    profile.LedStyle = 0;
    profile.LedDirect = 3;
    profile.LedIntensity = 255;
    profile.LedSpeed = 3;
    profile.LedAlpha = 0;
    std::fill(profile.KeyColor.begin(), profile.KeyColor.begin() + kKeyCount, 0);
    // The two positions without a key hold their switch state: 1 = released.
    profile.KeyColor[104] = 1;
    profile.KeyColor[105] = 1;
}

void resetProfileToDefaults(ConfigData& config, int profileIndex)
{
    if (profileIndex < 0 || profileIndex >= kProfileCount)
        return;
    ProfileData& profile = config.profiles[profileIndex];
    setLightingDefaults(profile);
    profile.LedStage = 3;
    profile.LEDState = kDefaultLedState;
    profile.FlashState = kDefaultFlashState;
    profile.WinKey = 0;
    profile.App.fill(u'\0');
    profile.keys.fill(KeyAssignment {});
}

void copyLighting(const ProfileData& from, ProfileData& to)
{
    to.LedColor = from.LedColor;
    to.ColorIndex = from.ColorIndex;
    to.LedStyle = from.LedStyle;
    to.LedDirect = from.LedDirect;
    to.LedIntensity = from.LedIntensity;
    to.LedSpeed = from.LedSpeed;
    to.LedAlpha = from.LedAlpha;
    to.KeyColor = from.KeyColor;
}

bool hasKeptEdits(const ProfileData& working, const ProfileData& applied)
{
    const bool sameLighting = working.LedColor == applied.LedColor && working.ColorIndex == applied.ColorIndex
        && working.LedStyle == applied.LedStyle && working.LedDirect == applied.LedDirect
        && working.LedIntensity == applied.LedIntensity && working.LedSpeed == applied.LedSpeed
        && working.LedAlpha == applied.LedAlpha && working.KeyColor == applied.KeyColor;
    if (!sameLighting)
        return true;
    // The compiled steps and their count follow from the macros; only the bindings are edits.
    for (size_t k = 0; k < working.keys.size(); ++k) {
        if (working.keys[k].ButtonFunc != applied.keys[k].ButtonFunc
            || working.keys[k].MacroName != applied.keys[k].MacroName)
            return true;
    }
    return false;
}

void copyProfileForApply(const ConfigData& working, ConfigData& applied)
{
    applied.Profile = working.Profile;
    applied.OSDEnabled = working.OSDEnabled;
    currentProfile(applied) = currentProfile(working);
}

void copyKeyAssignments(const ConfigData& working, ConfigData& applied)
{
    currentProfile(applied).keys = currentProfile(working).keys;
}

} // namespace vexa
