#pragma once

#include "service/service_frame.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vexa {

/// Cuts a byte stream, received in chunks of any size, into whole frames by their `len`.
/// A header with a wrong magic or a `len` above the bound is an error that sticks: the stream
/// cannot be resynchronised, so the owner drops the connection. Memory stays below one
/// header plus the bound.
class FrameReassembler {
public:
    enum class Status { NeedMore, Frame, BadMagic, TooLong };

    struct Frame {
        ServiceFrameHeader header;
        std::vector<uint8_t> data;
    };

    explicit FrameReassembler(uint32_t maxDataLength = MAX_KEY_FILTER_PAYLOAD);

    /// Appends received bytes. Bytes fed after an error are ignored.
    void feed(std::span<const uint8_t> bytes);

    /// Takes the next whole frame into `frame` (Status::Frame), or tells that more bytes are
    /// needed, or that the stream is broken.
    Status next(Frame& frame);

    /// True when bytes of an unfinished frame are waiting.
    bool hasPartialFrame() const { return m_buffer.size() > m_offset; }

    /// Bytes received and not yet taken as frames.
    size_t pendingBytes() const { return m_buffer.size() - m_offset; }

    uint32_t maxDataLength() const { return m_maxDataLength; }

private:
    uint32_t m_maxDataLength;
    std::vector<uint8_t> m_buffer;
    size_t m_offset = 0; // start of the first unconsumed byte in m_buffer
    Status m_error = Status::NeedMore;
};

} // namespace vexa
