#pragma once

#include "core/config/config_model.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa {

// The key-filter payload of a kKmIoConfigFilter frame: section A (one record of steps per
// macro key), its 12-byte end, section B (one 16-byte entry per macro key naming its
// virtual-key code) and its 16-byte end. Only macro keys travel; positions rise strictly.

/// One macro key as it travels in the payload. Step values keep only their low 24 bits.
struct MacroKeyRecord {
    int position = 0; // 0..kKeyCount-1
    uint16_t virtualKey = 0; // 0 when the position's key code has no virtual-key pair
    std::vector<KeyInfoStep> steps;

    bool operator==(const MacroKeyRecord&) const = default;
};

/// Builds the payload from macro keys given in rising position order.
std::vector<uint8_t> encodeKeyFilterPayload(std::span<const MacroKeyRecord> keys);

/// Decodes and checks a whole payload: section A records (position 0..103 in rising order,
/// body size 4 x steps + 4 with at most kKeyInfoSteps steps, step types 1..5, the end word 0),
/// the end of section A, one section B entry per record naming the same position, the end of
/// section B, and nothing after it. Returns nothing when any of that fails; `error` then says why.
std::optional<std::vector<MacroKeyRecord>> decodeKeyFilterPayload(
    std::span<const uint8_t> payload, std::string* error = nullptr);

enum class StepDecoding { Full, CheckOnly };

/// The same, decoding into `keys` and reusing its memory; on failure `keys` holds a partial
/// decode and should be thrown away (or kept as scratch for the next call). With
/// StepDecoding::CheckOnly the steps are checked but not stored (each key's `steps` is empty),
/// which is several times faster for a large payload.
bool decodeKeyFilterPayload(std::span<const uint8_t> payload, std::vector<MacroKeyRecord>& keys, std::string* error,
    StepDecoding steps = StepDecoding::Full);

} // namespace vexa
