#include "macros/macro_compile.h"

#include "app/ini_file.h"
#include "app/key_codes.h"
#include "macros/macro_file.h"
#include "macros/macro_path.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vexa {

namespace {

bool isMouseCode(uint32_t code)
{
    return code >= MACRO_MOUSE_LEFT && code <= MACRO_MOUSE_X2;
}

// VirtualKeyOfCode walks the key table pair by pair; a key upload compiles up to 104 macros of
// 1000 entries, so the answers for the 256 codes a file normally holds are taken once.
uint32_t virtualKeyOf(uint32_t code)
{
    static const std::array<uint32_t, 256> byCode = [] {
        std::array<uint32_t, 256> table {};
        for (uint32_t c = 0; c < table.size(); ++c)
            table[c] = VirtualKeyOfCode(c);
        return table;
    }();
    return code < byCode.size() ? byCode[code] : VirtualKeyOfCode(code);
}

} // namespace

KeyInfoStep CompileStep(const MacroEvent& event)
{
    if (event.isDelay())
        return { KEYSTEP_DELAY, static_cast<uint32_t>(event.value) };
    const bool mouse = isMouseCode(event.code);
    KeyInfoStep step;
    if (event.value == 1)
        step.type = mouse ? KEYSTEP_MOUSE_DOWN : KEYSTEP_KEY_DOWN;
    else
        step.type = mouse ? KEYSTEP_MOUSE_UP : KEYSTEP_KEY_UP;
    step.value = virtualKeyOf(event.code);
    return step;
}

int32_t CompileMacroForKey(const std::string& macroFolder, std::string_view name, int key, ConfigData& workingConfig,
    ConfigData& appliedConfig)
{
    if (key < 0 || key >= KEY_COUNT)
        return 0;

    // A name that is not usable reads like a missing file: Count 0 and no events.
    int32_t count = 0;
    MacroEvents scratch {};
    if (const std::optional<std::string> path = MacroPath(macroFolder, name)) {
        IniFile file(*path);
        IniWriteBatch oneRead(file); // both values come from a single read of the file
        count = ReadMacroCount(file);
        ReadMacroEvents(file, scratch);
    }

    KeyInfoSteps& steps = CurrentProfile(workingConfig).keys[key].KeyInfo;
    steps = {};
    const int stepCount = std::clamp(count, 0, KEYINFO_STEPS);
    for (int i = 0; i < stepCount; ++i)
        steps[i] = CompileStep(scratch[i]);
    CurrentProfile(appliedConfig).keys[key].KeyInfo = steps;
    return count;
}

} // namespace vexa
