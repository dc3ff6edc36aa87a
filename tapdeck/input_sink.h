#pragma once

#include <cstdint>

namespace vexa {

/// Where the Linux input backend writes: a virtual keyboard and a virtual pointer. Codes are
/// Linux input codes; `value` is 1 for a press, 0 for a release (2 for a key's repeat).
class InputSink {
public:
    virtual ~InputSink() = default;

    virtual void writeKey(uint16_t code, int value) = 0;
    virtual void writeButton(uint16_t code, int value) = 0;
    /// Any other event of the keyboard, passed through as read (EV_MSC, EV_SYN, ...).
    virtual void writeOther(uint16_t type, uint16_t code, int value) = 0;
};

} // namespace vexa
