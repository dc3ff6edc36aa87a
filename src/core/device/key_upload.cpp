#include "core/device/key_upload.h"

#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "core/macros/macro_compile.h"
#include "core/device/key_filter_payload.h"

#include <algorithm>

namespace vexa {

bool IsMacroKey(const KeyAssignment& key)
{
    return key.ButtonFunc == BUTTONFUNC_MACRO && key.MacroName[0] != 0;
}

std::vector<uint8_t> buildKeyUpload(const std::string& macroFolder, ConfigData& working, ConfigData& applied)
{
    copyKeyAssignments(working, applied);
    std::vector<MacroKeyRecord> records;
    for (int p = 0; p < KEY_COUNT; ++p) {
        KeyAssignment& key = currentProfile(applied).keys[static_cast<size_t>(p)];
        if (!IsMacroKey(key))
            continue;
        const int32_t count = compileMacroForKey(macroFolder, fieldText(key.MacroName), p, working, applied);
        if (count == -1) {
            key.ButtonFunc = BUTTONFUNC_NONE;
            continue;
        }
        key.KeyNumber = static_cast<uint8_t>(count);
        MacroKeyRecord record;
        record.position = p;
        record.virtualKey = static_cast<uint16_t>(virtualKeyOfCode(CodeOfPosition(p)));
        // The key holds at most KEYINFO_STEPS steps, whatever larger count its file names.
        const auto steps = static_cast<size_t>(std::clamp(count, 0, KEYINFO_STEPS));
        record.steps.assign(key.KeyInfo.begin(), key.KeyInfo.begin() + static_cast<std::ptrdiff_t>(steps));
        records.push_back(std::move(record));
    }
    return encodeKeyFilterPayload(records);
}

void refreshMacroKeys(const std::string& macroFolder, ConfigData& working, ConfigData& applied)
{
    for (int p = 0; p < KEY_COUNT; ++p) {
        KeyAssignment& key = currentProfile(working).keys[static_cast<size_t>(p)];
        if (!IsMacroKey(key))
            continue;
        const int32_t count = compileMacroForKey(macroFolder, fieldText(key.MacroName), p, working, applied);
        if (count == -1)
            key.ButtonFunc = BUTTONFUNC_NONE;
        else
            key.KeyNumber = static_cast<uint8_t>(count);
    }
}

} // namespace vexa
