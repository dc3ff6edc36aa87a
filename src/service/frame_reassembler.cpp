#include "service/frame_reassembler.h"

#include <algorithm>

namespace vexa {

FrameReassembler::FrameReassembler(uint32_t maxDataLength)
    : m_maxDataLength(maxDataLength)
{
}

void FrameReassembler::feed(std::span<const uint8_t> bytes)
{
    if (m_error != Status::NeedMore || bytes.empty())
        return;
    // Drop consumed bytes before growing, so a long stream of small frames keeps the buffer small.
    if (m_offset > 0 && (m_offset == m_buffer.size() || m_offset >= m_buffer.size() / 2)) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset));
        m_offset = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

FrameReassembler::Status FrameReassembler::next(Frame& frame)
{
    if (m_error != Status::NeedMore)
        return m_error;
    const size_t available = m_buffer.size() - m_offset;
    if (available < FRAME_HEADER_SIZE)
        return Status::NeedMore;
    const ServiceFrameHeader header
        = DecodeFrameHeader(std::span<const uint8_t, FRAME_HEADER_SIZE>(m_buffer.data() + m_offset, FRAME_HEADER_SIZE));
    if (header.magic != FRAME_MAGIC) {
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
    if (available - FRAME_HEADER_SIZE < header.len)
        return Status::NeedMore;
    const auto begin = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset + FRAME_HEADER_SIZE);
    frame.header = header;
    frame.data.assign(begin, begin + header.len);
    m_offset += FRAME_HEADER_SIZE + header.len;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return Status::Frame;
}

} // namespace vexa
