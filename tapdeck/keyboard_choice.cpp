#include "keyboard_choice.h"

#include <climits>
#include <cstdlib>
#include <linux/input-event-codes.h>

namespace vexa {

namespace {

/// N of /dev/input/eventN; LONG_MAX for other names, which then sort last.
long eventNumber(const std::string& devnode)
{
    const size_t at = devnode.rfind("event");
    if (at == std::string::npos || at + 5 >= devnode.size())
        return LONG_MAX;
    char* end = nullptr;
    const long number = std::strtol(devnode.c_str() + at + 5, &end, 10);
    return *end == '\0' ? number : LONG_MAX;
}

} // namespace

std::optional<size_t> chooseKeyboard(const std::vector<InputDeviceInfo>& devices, const std::string& wanted)
{
    std::optional<size_t> chosen;
    for (size_t i = 0; i < devices.size(); ++i) {
        const InputDeviceInfo& device = devices[i];
        // The service's own output is never its input: what it writes would come back to it.
        if (!device.readable || device.name.rfind(kOwnDevicePrefix, 0) == 0)
            continue;
        if (!wanted.empty()) {
            if (device.devnode == wanted)
                return i;
            continue;
        }
        if (!device.fullKeyboard)
            continue;
        if (!chosen || eventNumber(device.devnode) < eventNumber(devices[*chosen].devnode))
            chosen = i;
    }
    return chosen;
}

bool isFullKeyboard(const std::function<bool(uint32_t code)>& hasKey)
{
    for (uint32_t code : { KEY_ESC, KEY_ENTER, KEY_SPACE, KEY_LEFTSHIFT })
        if (!hasKey(code))
            return false;
    for (uint32_t code = KEY_1; code <= KEY_0; ++code)
        if (!hasKey(code))
            return false;
    for (uint32_t code : { KEY_Q, KEY_P, KEY_A, KEY_L, KEY_Z, KEY_M })
        if (!hasKey(code))
            return false;
    return true;
}

} // namespace vexa
