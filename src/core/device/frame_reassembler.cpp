#include "core/device/frame_reassembler.h"

#include <algorithm>

namespace vexa {

namespace {

// Receive ends kept for tolerant reading; past this many (a service that sends in tiny pieces)
// the oldest are forgotten, which only makes the frames they would have cut run longer.
constexpr size_t kMaxReceiveEnds = 4096;

} // namespace

FrameReassembler::FrameReassembler(uint32_t maxDataLength, Reading reading)
    : m_maxDataLength(maxDataLength)
    , m_reading(reading)
{
}

void FrameReassembler::feed(std::span<const uint8_t> bytes)
{
    if (m_error != Status::NeedMore || bytes.empty())
        return;
    // Drop consumed bytes before growing, so a long stream of small frames keeps the buffer small.
    if (m_offset > 0 && (m_offset == m_buffer.size() || m_offset >= m_buffer.size() / 2)) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset));
        for (size_t& end : m_receiveEnds)
            end -= m_offset;
        m_offset = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    if (m_reading == Reading::Tolerant) {
        m_receiveEnds.push_back(m_buffer.size());
        if (m_receiveEnds.size() > kMaxReceiveEnds)
            m_receiveEnds.pop_front();
    }
}

FrameReassembler::Status FrameReassembler::next(Frame& frame)
{
    if (m_reading == Reading::Tolerant)
        return nextTolerant(frame);
    if (m_error != Status::NeedMore)
        return m_error;
    const size_t available = m_buffer.size() - m_offset;
    if (available < kFrameHeaderSize)
        return Status::NeedMore;
    const ServiceFrameHeader header
        = decodeFrameHeader(std::span<const uint8_t, kFrameHeaderSize>(m_buffer.data() + m_offset, kFrameHeaderSize));
    if (header.magic != kFrameMagic) {
        m_error = Status::BadMagic;
        m_buffer = {};
        m_offset = 0;
        return m_error;
    }
    if (header.len > m_maxDataLength) {
        m_error = Status::TooLong;
        m_buffer = {};
        m_offset = 0;
        return m_error;
    }
    if (available - kFrameHeaderSize < header.len)
        return Status::NeedMore;
    take(frame, header, m_offset + kFrameHeaderSize, m_offset + kFrameHeaderSize + header.len);
    return Status::Frame;
}

FrameReassembler::Status FrameReassembler::nextTolerant(Frame& frame)
{
    if (m_buffer.size() - m_offset < kFrameHeaderSize)
        return Status::NeedMore;
    const ServiceFrameHeader header
        = decodeFrameHeader(std::span<const uint8_t, kFrameHeaderSize>(m_buffer.data() + m_offset, kFrameHeaderSize));
    const size_t begin = m_offset;
    const size_t dataBegin = begin + kFrameHeaderSize;
    if (header.len == 0 || header.len > m_maxDataLength) {
        // Up to the end of the receive, or to the next header with this magic if one comes first
        // (frames sent one after the other may share a receive; text data never holds the magic).
        const size_t receiveEnd = receiveEndFrom(dataBegin);
        size_t end = dataBegin;
        while (end < receiveEnd && !magicAt(end, header))
            ++end;
        take(frame, header, dataBegin, end);
        return Status::Frame;
    }
    const size_t dataEnd = dataBegin + header.len;
    bool lengthCountsHeader = false;
    if (!m_lengthCountsData && header.len >= kFrameHeaderSize) {
        const size_t wholeEnd = begin + header.len;
        const bool endsAfterData = dataEnd <= m_buffer.size() && isReceiveEnd(dataEnd);
        lengthCountsHeader = !endsAfterData
            && (isReceiveEnd(wholeEnd) || (magicAt(wholeEnd, header) && !magicAt(dataEnd, header)));
    }
    const size_t end = lengthCountsHeader ? begin + header.len : dataEnd;
    if (end > m_buffer.size())
        return Status::NeedMore;
    if (!lengthCountsHeader && isReceiveEnd(dataEnd))
        m_lengthCountsData = true;
    take(frame, header, dataBegin, end);
    return Status::Frame;
}

size_t FrameReassembler::receiveEndFrom(size_t position) const
{
    const auto found = std::lower_bound(m_receiveEnds.begin(), m_receiveEnds.end(), position);
    return found == m_receiveEnds.end() ? m_buffer.size() : *found;
}

bool FrameReassembler::isReceiveEnd(size_t position) const
{
    return std::binary_search(m_receiveEnds.begin(), m_receiveEnds.end(), position);
}

bool FrameReassembler::magicAt(size_t position, const ServiceFrameHeader& header) const
{
    return position + 2 <= m_buffer.size() && m_buffer[position] == (header.magic & 0xFF)
        && m_buffer[position + 1] == (header.magic >> 8);
}

void FrameReassembler::take(Frame& frame, const ServiceFrameHeader& header, size_t dataBegin, size_t end)
{
    frame.header = header;
    frame.data.assign(m_buffer.begin() + static_cast<std::ptrdiff_t>(dataBegin),
        m_buffer.begin() + static_cast<std::ptrdiff_t>(end));
    m_offset = end;
    while (!m_receiveEnds.empty() && m_receiveEnds.front() <= m_offset)
        m_receiveEnds.pop_front();
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_receiveEnds.clear();
        m_offset = 0;
    }
}

} // namespace vexa
