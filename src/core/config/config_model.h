#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vexa {

// Everything the user sets that outlives a run: fixed-size plain records without pointers,
// so the window's two copies are moved around as whole blocks.

constexpr int kProfileCount = 3;
constexpr int kKeyCount = 104;
constexpr int kLedCount = 106;
constexpr int kKeyInfoSteps = 1000;
constexpr int kTextFieldUnits = 50; // including the terminating zero

constexpr uint8_t kButtonFuncNone = 0;
constexpr uint8_t kButtonFuncMacro = 17;
constexpr uint8_t kByteNeverSet = 0xFF;

/// Defaults of LEDState1..5 and FlashState1..5 (reset, validation and missing keys).
constexpr std::array<int32_t, 5> kDefaultLedState = { 1, 2, 3, 4, 4 };
constexpr std::array<int32_t, 5> kDefaultFlashState = { 1, 1, 1, 1, 4 };

enum KeyStepType : uint32_t {
    KEYSTEP_EMPTY = 0,
    KEYSTEP_KEY_DOWN = 1,
    KEYSTEP_KEY_UP = 2,
    KEYSTEP_MOUSE_DOWN = 3,
    KEYSTEP_MOUSE_UP = 4,
    KEYSTEP_DELAY = 5,
};

/// One step of a macro compiled for the keyboard; its 8-byte image (type, value, both
/// little-endian) is what config.ini and profile files store.
struct KeyInfoStep {
    uint32_t type = 0; // KeyStepType
    uint32_t value = 0; // virtual-key code, or the delay in milliseconds

    bool operator==(const KeyInfoStep&) const = default;
};
static_assert(sizeof(KeyInfoStep) == 8);

using KeyInfoSteps = std::array<KeyInfoStep, kKeyInfoSteps>;
constexpr size_t kKeyInfoBytes = sizeof(KeyInfoSteps); // 8000
static_assert(kKeyInfoBytes == 8000);

using TextField = std::array<char16_t, kTextFieldUnits>;

struct KeyAssignment {
    uint8_t ButtonFunc = 0;
    uint8_t KeyNumber = 0; // valid steps in KeyInfo, low 8 bits
    KeyInfoSteps KeyInfo {};
    TextField MacroName {};
};

struct ProfileData {
    int32_t LedStage = 0;
    std::array<int32_t, 5> LEDState {}; // LEDState1..LEDState5
    std::array<int32_t, 5> FlashState {}; // FlashState1..FlashState5
    uint32_t LedColor = 0; // 0x00BBGGRR
    int32_t ColorIndex = 0; // preset colour 0..6, 7 = none
    int32_t LedStyle = 0; // effect 0..9, 9 = per-key colours
    int32_t LedDirect = 0;
    int32_t LedIntensity = 0; // 255 minus the brightness slider
    int32_t LedSpeed = 0; // 6 minus the speed slider
    int32_t LedAlpha = 0;
    std::array<int32_t, kLedCount> KeyColor {}; // index = colour position - 1
    int32_t WinKey = 0;
    TextField App {};
    std::array<KeyAssignment, kKeyCount> keys {};
};

struct ConfigData {
    int32_t reserved = 0;
    int32_t Profile = 0;
    int32_t TrayEnabled = 0;
    int32_t OSDEnabled = 0;
    std::array<ProfileData, kProfileCount> profiles {};
};

/// The profile that `Profile` names; profile 0 when `Profile` is out of range.
ProfileData& currentProfile(ConfigData& config);
const ProfileData& currentProfile(const ConfigData& config);

/// Every field except `reserved` to -1 (all bits set), texts and KeyInfo to zero,
/// ButtonFunc and KeyNumber to 0xFF: the state before config.ini is loaded.
void setInitialValues(ConfigData& config);

/// Start-up validation: out-of-range values (compared as unsigned, so negatives are out
/// of range) are replaced by their defaults. Colours, names and compiled keys are left alone.
void validateConfig(ConfigData& config);

/// Resets one profile to the defaults: lighting, carried settings and every key plain.
void resetProfileToDefaults(ConfigData& config, int profile);

/// The lighting page's defaults command: lighting fields and key colours only.
void setLightingDefaults(ProfileData& profile);

/// Copies the lighting fields (LedColor, ColorIndex, LedStyle, LedDirect, LedIntensity,
/// LedSpeed, LedAlpha) and the 106 KeyColor values: the lighting commit and its revert.
void copyLighting(const ProfileData& from, ProfileData& to);

/// Whether `working` holds edits of a profile that `applied` (what was last sent and saved) does
/// not: other lighting, key colours, or other macros on keys. Such edits of a profile that is not
/// current are those an automatic switch kept in memory for it.
bool hasKeptEdits(const ProfileData& working, const ProfileData& applied);

/// What applying a profile moves from the working copy to the applied one: Profile,
/// OSDEnabled (not TrayEnabled) and the whole current profile.
void copyProfileForApply(const ConfigData& working, ConfigData& applied);

/// The 104 key assignments of the current profile, as the key upload copies them.
void copyKeyAssignments(const ConfigData& working, ConfigData& applied);

} // namespace vexa
