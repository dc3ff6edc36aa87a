#include "core/macros/macro_compile.h"

#include "core/config/ini_file.h"
#include "core/config/key_codes.h"
#include "core/macros/macro_file.h"
#include "core/macros/macro_path.h"

#include <algorithm>
#include <optional>

namespace vexa {

namespace {

bool isMouseCode(uint32_t code)
{
    return code >= kMacroMouseLeft && code <= kMacroMouseX2;
}

} // namespace

KeyInfoStep compileStep(const MacroEvent& event)
{
    if (event.isDelay())
        return { KEYSTEP_DELAY, static_cast<uint32_t>(event.value) };
    const bool mouse = isMouseCode(event.code);
    KeyInfoStep step;
    if (event.value == 1)
        step.type = mouse ? KEYSTEP_MOUSE_DOWN : KEYSTEP_KEY_DOWN;
    else
        step.type = mouse ? KEYSTEP_MOUSE_UP : KEYSTEP_KEY_UP;
    step.value = virtualKeyOfCode(event.code);
    return step;
}

int32_t compileMacroForKey(const std::string& macroFolder, std::string_view name, int key, ConfigData& workingConfig,
    ConfigData& appliedConfig)
{
    if (key < 0 || key >= kKeyCount)
        return 0;

    // A name that is not usable reads like a missing file: Count 0 and no events.
    int32_t count = 0;
    MacroEvents scratch {};
    if (const std::optional<std::string> path = macroPath(macroFolder, name)) {
        IniFile file(*path);
        IniWriteBatch oneRead(file); // both values come from a single read of the file
        count = readMacroCount(file);
        readMacroEvents(file, scratch);
    }

    KeyInfoSteps& steps = currentProfile(workingConfig).keys[key].KeyInfo;
    steps = {};
    const int stepCount = std::clamp(count, 0, kKeyInfoSteps);
    for (int i = 0; i < stepCount; ++i)
        steps[i] = compileStep(scratch[i]);
    currentProfile(appliedConfig).keys[key].KeyInfo = steps;
    return count;
}

} // namespace vexa
