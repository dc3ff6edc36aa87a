#pragma once

#include "input_sink.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace vexa::test {

/// One event written to the virtual devices.
struct WrittenEvent {
    enum Device { Keyboard, Pointer, PassedOn } device;
    uint16_t type;
    uint16_t code;
    int value;
    int64_t atMs;

    bool operator==(const WrittenEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const WrittenEvent& event)
{
    return out << "{device " << event.device << " type " << event.type << " code " << event.code << " value "
               << event.value << " at " << event.atMs << "}";
}

/// An InputSink that keeps what it is given, stamped with the test's clock.
class RecordingSink : public InputSink {
public:
    int64_t nowMs = 0;
    std::vector<WrittenEvent> events;

    void writeKey(uint16_t code, int value) override
    {
        events.push_back({ WrittenEvent::Keyboard, 1, code, value, nowMs });
    }
    void writeButton(uint16_t code, int value) override
    {
        events.push_back({ WrittenEvent::Pointer, 1, code, value, nowMs });
    }
    void writeOther(uint16_t type, uint16_t code, int value) override
    {
        events.push_back({ WrittenEvent::PassedOn, type, code, value, nowMs });
    }
};

} // namespace vexa::test
