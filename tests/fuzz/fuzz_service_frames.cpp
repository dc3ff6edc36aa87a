// SPDX-License-Identifier: GPL-3.0-or-later
// The frame reassembler takes a stream in chunks of any size, read strictly (as the service reads
// requests) or tolerantly (as the program reads a service): the frames it yields, encoded again,
// are exactly the bytes it consumed, however the stream was cut.
#include "core/device/frame_reassembler.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the reading (its high bit) and how the stream is cut.
    const bool tolerant = (data[0] & 0x80) != 0;
    const size_t chunk = 1 + data[0] % 64;
    const std::span<const uint8_t> stream(data + 1, size - 1);
    constexpr uint32_t bound = 4096;
    vexa::FrameReassembler reassembler(
        bound, tolerant ? vexa::FrameReassembler::Reading::Tolerant : vexa::FrameReassembler::Reading::Strict);
    std::vector<uint8_t> rebuilt;
    vexa::FrameReassembler::Status status = vexa::FrameReassembler::Status::NeedMore;
    for (size_t at = 0; at < stream.size(); at += chunk) {
        reassembler.feed(stream.subspan(at, std::min(chunk, stream.size() - at)));
        vexa::FrameReassembler::Frame frame;
        while ((status = reassembler.next(frame)) == vexa::FrameReassembler::Status::Frame) {
            if (frame.data.size() > bound)
                std::abort();
            if (!tolerant && (frame.header.magic != vexa::kFrameMagic || frame.data.size() != frame.header.len))
                std::abort();
            std::array<uint8_t, vexa::kFrameHeaderSize> header {};
            vexa::encodeFrameHeader(frame.header, header);
            rebuilt.insert(rebuilt.end(), header.begin(), header.end());
            rebuilt.insert(rebuilt.end(), frame.data.begin(), frame.data.end());
        }
        if (tolerant && status != vexa::FrameReassembler::Status::NeedMore)
            std::abort(); // tolerant reading has no broken frames
    }
    if (rebuilt.size() > stream.size() || !std::equal(rebuilt.begin(), rebuilt.end(), stream.begin()))
        std::abort();
    return 0;
}
