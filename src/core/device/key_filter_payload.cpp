#include "core/device/key_filter_payload.h"

namespace vexa {

namespace {

constexpr size_t kSectionAEndSize = 12;
constexpr size_t kSectionBEntrySize = 16;

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t get32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16)
        | (static_cast<uint32_t>(in[3]) << 24);
}

bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

bool isSectionAEnd(const uint8_t* at)
{
    return get32(at) == 0 && get32(at + 4) == 4 && get32(at + 8) == 0;
}

} // namespace

std::vector<uint8_t> encodeKeyFilterPayload(std::span<const MacroKeyRecord> keys)
{
    std::vector<uint8_t> out;
    size_t size = kSectionAEndSize + (keys.size() + 1) * kSectionBEntrySize;
    for (const MacroKeyRecord& key : keys)
        size += 12 + 4 * key.steps.size();
    out.reserve(size);
    for (const MacroKeyRecord& key : keys) {
        put32(out, static_cast<uint32_t>(key.position));
        put32(out, static_cast<uint32_t>(4 * key.steps.size() + 4));
        for (const KeyInfoStep& step : key.steps) {
            out.push_back(static_cast<uint8_t>(step.type));
            out.push_back(static_cast<uint8_t>(step.value >> 16));
            out.push_back(static_cast<uint8_t>(step.value));
            out.push_back(static_cast<uint8_t>(step.value >> 8));
        }
        put32(out, 0);
    }
    put32(out, 0);
    put32(out, 4);
    put32(out, 0);
    for (const MacroKeyRecord& key : keys) {
        out.push_back(static_cast<uint8_t>(key.virtualKey));
        out.push_back(static_cast<uint8_t>(key.virtualKey >> 8));
        out.push_back(0);
        out.push_back(2);
        put32(out, 1);
        put32(out, 4);
        put32(out, static_cast<uint32_t>(key.position));
    }
    put32(out, 0);
    put32(out, 0);
    put32(out, 4);
    put32(out, 0);
    return out;
}

bool decodeKeyFilterPayload(
    std::span<const uint8_t> payload, std::vector<MacroKeyRecord>& keys, std::string* error, StepDecoding steps)
{
    const uint8_t* data = payload.data();
    const size_t size = payload.size();
    size_t at = 0;
    size_t count = 0;

    // Section A. Its end (0, 4, 0) has the bytes of an empty record at position 0, so the
    // remaining length decides: the end is followed by exactly one section B entry per record
    // plus the end of section B.
    for (;;) {
        if (size - at < kSectionAEndSize)
            return fail(error, "section A is cut short");
        if (isSectionAEnd(data + at) && size - at - kSectionAEndSize == (count + 1) * kSectionBEntrySize)
            break;
        const uint32_t position = get32(data + at);
        const uint32_t bodySize = get32(data + at + 4);
        if (position >= static_cast<uint32_t>(kKeyCount))
            return fail(error, "key position out of range");
        if (count > 0 && static_cast<int>(position) <= keys[count - 1].position)
            return fail(error, "key positions do not rise");
        if (bodySize < 4 || bodySize % 4 != 0 || (bodySize - 4) / 4 > static_cast<uint32_t>(kKeyInfoSteps))
            return fail(error, "bad body size");
        if (size - at - 8 < bodySize)
            return fail(error, "record runs past the payload");
        if (count == keys.size())
            keys.emplace_back();
        // Records are filled in place, so a caller that decodes into the same vector again
        // reuses its memory instead of allocating a megabyte per payload.
        MacroKeyRecord& key = keys[count++];
        key.position = static_cast<int>(position);
        key.virtualKey = 0;
        const size_t stepCount = (bodySize - 4) / 4;
        const uint8_t* step = data + at + 8;
        // Without branches in the loops: the largest payload has 104,000 steps.
        bool badType = false;
        if (steps == StepDecoding::CheckOnly) {
            key.steps.clear();
            for (size_t i = 0; i < stepCount; ++i, step += 4)
                badType |= static_cast<uint32_t>(step[0]) - KEYSTEP_KEY_DOWN > KEYSTEP_DELAY - KEYSTEP_KEY_DOWN;
        } else {
            key.steps.resize(stepCount);
            for (size_t i = 0; i < stepCount; ++i, step += 4) {
                const uint32_t word = get32(step);
                const uint32_t type = word & 0xFF;
                badType |= type - KEYSTEP_KEY_DOWN > KEYSTEP_DELAY - KEYSTEP_KEY_DOWN;
                key.steps[i].type = type;
                key.steps[i].value = ((word >> 8) & 0xFF) << 16 | word >> 16;
            }
        }
        if (badType)
            return fail(error, "bad step type");
        if (get32(step) != 0)
            return fail(error, "steps not ended by 0");
        at += 8 + bodySize;
    }
    at += kSectionAEndSize;
    keys.resize(count);

    // Section B: the remaining length is already known to match.
    for (MacroKeyRecord& key : keys) {
        const uint8_t* entry = data + at;
        if (entry[2] != 0 || entry[3] != 2 || get32(entry + 4) != 1 || get32(entry + 8) != 4)
            return fail(error, "bad section B entry");
        if (get32(entry + 12) != static_cast<uint32_t>(key.position))
            return fail(error, "section B names another position");
        key.virtualKey = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
        at += kSectionBEntrySize;
    }
    const uint8_t* end = data + at;
    if (get32(end) != 0 || get32(end + 4) != 0 || get32(end + 8) != 4 || get32(end + 12) != 0)
        return fail(error, "bad end of section B");
    return true;
}

std::optional<std::vector<MacroKeyRecord>> decodeKeyFilterPayload(std::span<const uint8_t> payload, std::string* error)
{
    std::vector<MacroKeyRecord> keys;
    if (!decodeKeyFilterPayload(payload, keys, error))
        return std::nullopt;
    return keys;
}

} // namespace vexa
