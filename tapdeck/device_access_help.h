#pragma once

namespace vexa {

/// The end of the warnings about /dev/uinput or a keyboard the service may not open: access to
/// the input devices is opt-in, given by the one udev rule the package ships unused.
inline constexpr const char* DEVICE_ACCESS_HELP
    = "access to the input devices is opt-in, as every program of the user can then read every keystroke and "
      "type into every window: to give it to the user logged in at the seat, run as root \"ln -s "
      "/usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules /etc/udev/rules.d/ && udevadm control --reload && "
      "udevadm trigger --action=change --sysname-match=uinput --sysname-match='event*'\" (see "
      "vexa-tapdeck-service(1)), or add the user to the group that owns the devices; then restart the service";

} // namespace vexa
