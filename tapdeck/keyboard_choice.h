#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexa {

/// One event device as the Linux input backend found it.
struct InputDeviceInfo {
    std::string devnode; // /dev/input/eventN
    std::string name;
    bool readable = true; // false when opening it was refused
    bool fullKeyboard = false;
};

/// The name prefix of the service's own virtual devices, which are never chosen.
inline constexpr const char* kOwnDevicePrefix = "Vexa Tapdeck ";

/// The keyboard to use: the readable device at `wanted` when one is named (with its links
/// already resolved), otherwise the readable full keyboard with the lowest event number. The
/// service's own devices are never chosen, not even by name. Nothing when none fits.
std::optional<size_t> chooseKeyboard(const std::vector<InputDeviceInfo>& devices, const std::string& wanted);

/// Whether a device with these keys is a whole keyboard (letters, digits, Enter, Space, Escape,
/// Shift) rather than a power button or a media remote.
bool isFullKeyboard(const std::function<bool(uint32_t code)>& hasKey);

} // namespace vexa
