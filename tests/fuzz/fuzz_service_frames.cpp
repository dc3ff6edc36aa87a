// The frame reassembler takes a stream in chunks of any size: the frames it yields, encoded
// again, are exactly the bytes it consumed, however the stream was cut.
#include "service/frame_reassembler.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t chunk = 1 + data[0] % 64; // the first byte chooses how the stream is cut
    const std::span<const uint8_t> stream(data + 1, size - 1);
    vexa::FrameReassembler reassembler(4096);
    std::vector<uint8_t> rebuilt;
    vexa::FrameReassembler::Status status = vexa::FrameReassembler::Status::NeedMore;
    for (size_t at = 0; at < stream.size(); at += chunk) {
        reassembler.feed(stream.subspan(at, std::min(chunk, stream.size() - at)));
        vexa::FrameReassembler::Frame frame;
        while ((status = reassembler.next(frame)) == vexa::FrameReassembler::Status::Frame) {
            if (frame.header.magic != vexa::FRAME_MAGIC || frame.data.size() != frame.header.len
                || frame.header.len > 4096)
                std::abort();
            std::array<uint8_t, vexa::FRAME_HEADER_SIZE> header {};
            vexa::EncodeFrameHeader(frame.header, header);
            rebuilt.insert(rebuilt.end(), header.begin(), header.end());
            rebuilt.insert(rebuilt.end(), frame.data.begin(), frame.data.end());
        }
    }
    if (rebuilt.size() > stream.size() || !std::equal(rebuilt.begin(), rebuilt.end(), stream.begin()))
        std::abort();
    return 0;
}
