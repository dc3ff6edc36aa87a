#include "core/device/key_upload.h"

#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "core/macros/macro_compile.h"
#include "core/device/key_filter_payload.h"

#include <algorithm>

namespace vexa {

bool isMacroKey(const KeyAssignment& key)
{
    return key.ButtonFunc == kButtonFuncMacro && key.MacroName[0] != 0;
}

std::vector<uint8_t> buildKeyUpload(const std::string& macroFolder, ConfigData& working, ConfigData& applied)
{
    copyKeyAssignments(working, applied);
    std::vector<MacroKeyRecord> records;
    for (int p = 0; p < kKeyCount; ++p) {
        KeyAssignment& key = currentProfile(applied).keys[static_cast<size_t>(p)];
        if (!isMacroKey(key))
            continue;
        const int32_t count = compileMacroForKey(macroFolder, fieldText(key.MacroName), p, working, applied);
        if (count == -1) {
            key.ButtonFunc = kButtonFuncNone;
            continue;
        }
        key.KeyNumber = static_cast<uint8_t>(count);
        MacroKeyRecord record;
        record.position = p;
        record.virtualKey = static_cast<uint16_t>(virtualKeyOfCode(codeOfPosition(p)));
        // The key holds at most kKeyInfoSteps steps, whatever larger count its file names.
        const auto steps = static_cast<size_t>(std::clamp(count, 0, kKeyInfoSteps));
        record.steps.assign(key.KeyInfo.begin(), key.KeyInfo.begin() + static_cast<std::ptrdiff_t>(steps));
        records.push_back(std::move(record));
    }
    return encodeKeyFilterPayload(records);
}

void refreshMacroKeys(const std::string& macroFolder, ConfigData& working, ConfigData& applied)
{
    for (int p = 0; p < kKeyCount; ++p) {
        KeyAssignment& key = currentProfile(working).keys[static_cast<size_t>(p)];
        if (!isMacroKey(key))
            continue;
        const int32_t count = compileMacroForKey(macroFolder, fieldText(key.MacroName), p, working, applied);
        if (count == -1)
            key.ButtonFunc = kButtonFuncNone;
        else
            key.KeyNumber = static_cast<uint8_t>(count);
    }
}

} // namespace vexa
