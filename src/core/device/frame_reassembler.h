#pragma once

#include "core/device/service_frame.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace vexa {

/// Cuts a byte stream, received in chunks of any size, into whole frames by their `len`.
///
/// Strict reading (the service reading requests): a header with a wrong magic or a `len` above
/// the bound is an error that sticks; the stream cannot be resynchronised, so the owner drops
/// the connection. Memory stays below one header plus the bound.
///
/// Tolerant reading (the program reading a service, which may fill `len` its own way): the magic
/// is not looked at and nothing is an error. A frame whose `len` counts its data is cut by it, as
/// in strict reading. Where `len` does not fit the bytes that came, each receive (one `feed`)
/// tells where a frame ends:
///  - `len` counts the header as well (16 + data): taken so when the receive ends there, or the
///    next header starts there, and the stream has not yet shown that its `len` counts the data;
///  - `len` 0 with data after the header, or `len` above the bound: the frame runs to the end of
///    the receive that holds its header, or to the next header with the same magic in it.
class FrameReassembler {
public:
    enum class Status { NeedMore, Frame, BadMagic, TooLong };
    enum class Reading { Strict, Tolerant };

    struct Frame {
        ServiceFrameHeader header; // as received; in tolerant reading `len` may differ from the data's size
        std::vector<uint8_t> data;
    };

    explicit FrameReassembler(uint32_t maxDataLength = kMaxKeyFilterPayload, Reading reading = Reading::Strict);

    /// Appends the bytes of one receive. Bytes fed after an error are ignored.
    void feed(std::span<const uint8_t> bytes);

    /// Takes the next whole frame into `frame` (Status::Frame), or tells that more bytes are
    /// needed, or that the stream is broken (strict reading only).
    Status next(Frame& frame);

    /// True when bytes of an unfinished frame are waiting.
    bool hasPartialFrame() const { return m_buffer.size() > m_offset; }

    /// Bytes received and not yet taken as frames.
    size_t pendingBytes() const { return m_buffer.size() - m_offset; }

    uint32_t maxDataLength() const { return m_maxDataLength; }

private:
    Status nextTolerant(Frame& frame);
    /// The first end of a receive at or after `position` (the end of the buffer at the latest).
    size_t receiveEndFrom(size_t position) const;
    bool isReceiveEnd(size_t position) const;
    bool magicAt(size_t position, const ServiceFrameHeader& header) const;
    void take(Frame& frame, const ServiceFrameHeader& header, size_t dataBegin, size_t end);

    uint32_t m_maxDataLength;
    Reading m_reading;
    std::vector<uint8_t> m_buffer;
    size_t m_offset = 0; // start of the first unconsumed byte in m_buffer
    Status m_error = Status::NeedMore;
    // Tolerant reading: where the receives not yet taken ended (offsets in m_buffer, ascending),
    // and whether a frame cut by a `len` that counts its data alone ended where a receive ended.
    std::deque<size_t> m_receiveEnds;
    bool m_lengthCountsData = false;
};

} // namespace vexa
