#include "service/frame_reassembler.h"
#include "service/service_frame.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vexa {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int value : values)
        out.push_back(static_cast<uint8_t>(value));
    return out;
}

TEST(ServiceFrame, EncodesLittleEndianHeaderAndData)
{
    const std::vector<uint8_t> frame = EncodeFrame(CMD_LIGHT_KEYS, std::string_view("{}"));
    EXPECT_EQ(frame, bytes({ 0x5D, 0x93, 0, 0, 0x15, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, '{', '}' }));
}

TEST(ServiceFrame, FrameWithoutDataIsSixteenBytes)
{
    EXPECT_EQ(EncodeFrame(CMD_SUBSCRIBE, std::span<const uint8_t>()),
        bytes({ 0x5D, 0x93, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST(ServiceFrame, HeaderRoundTripKeepsEveryField)
{
    const ServiceFrameHeader header { 0x1234, 0xBEEF, 0x7E01, 0x0102, 0xA0B0C0D0, 0x11223344 };
    std::array<uint8_t, FRAME_HEADER_SIZE> image {};
    EncodeFrameHeader(header, image);
    EXPECT_EQ(image[0], 0x34);
    EXPECT_EQ(image[8], 0xD0);
    EXPECT_EQ(image[11], 0xA0);
    const ServiceFrameHeader back = DecodeFrameHeader(image);
    EXPECT_EQ(back.magic, header.magic);
    EXPECT_EQ(back.type, header.type);
    EXPECT_EQ(back.cmd, header.cmd);
    EXPECT_EQ(back.pad, header.pad);
    EXPECT_EQ(back.len, header.len);
    EXPECT_EQ(back.reserved, header.reserved);
}

std::vector<uint8_t> threeFrames()
{
    std::vector<uint8_t> stream;
    for (const auto& frame : { EncodeFrame(CMD_ATTACH, std::span<const uint8_t>()),
             EncodeFrame(CMD_STAT, std::string_view("{\"command\": \"start\"}")),
             EncodeFrame(CMD_LIGHT_EFFECT, std::string(5000, 'x')) })
        stream.insert(stream.end(), frame.begin(), frame.end());
    return stream;
}

// Whatever sizes TCP cuts the stream into, the same frames come out in order.
TEST(FrameReassembler, YieldsTheSameFramesForEveryChunkSize)
{
    const std::vector<uint8_t> stream = threeFrames();
    for (size_t chunk : { size_t(1), size_t(3), size_t(15), size_t(16), size_t(17), size_t(4000), stream.size() }) {
        SCOPED_TRACE(chunk);
        FrameReassembler reassembler;
        std::vector<FrameReassembler::Frame> frames;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            reassembler.feed(std::span<const uint8_t>(stream).subspan(at, std::min(chunk, stream.size() - at)));
            FrameReassembler::Frame frame;
            while (reassembler.next(frame) == FrameReassembler::Status::Frame)
                frames.push_back(frame);
        }
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].header.cmd, CMD_ATTACH);
        EXPECT_TRUE(frames[0].data.empty());
        EXPECT_EQ(frames[1].header.cmd, CMD_STAT);
        EXPECT_EQ(std::string(frames[1].data.begin(), frames[1].data.end()), "{\"command\": \"start\"}");
        EXPECT_EQ(frames[2].data.size(), 5000u);
        EXPECT_FALSE(reassembler.hasPartialFrame());
    }
}

TEST(FrameReassembler, WaitsForTheWholeFrame)
{
    const std::vector<uint8_t> frame = EncodeFrame(CMD_STAT, std::string_view("abc"));
    FrameReassembler reassembler;
    FrameReassembler::Frame out;
    reassembler.feed(std::span<const uint8_t>(frame).first(frame.size() - 1));
    EXPECT_EQ(reassembler.next(out), FrameReassembler::Status::NeedMore);
    EXPECT_TRUE(reassembler.hasPartialFrame());
    reassembler.feed(std::span<const uint8_t>(frame).last(1));
    EXPECT_EQ(reassembler.next(out), FrameReassembler::Status::Frame);
}

TEST(FrameReassembler, BadMagicIsAnErrorThatSticks)
{
    std::vector<uint8_t> frame = EncodeFrame(CMD_ATTACH, std::string_view("x"));
    frame[1] = 0x94;
    FrameReassembler reassembler;
    FrameReassembler::Frame out;
    reassembler.feed(frame);
    EXPECT_EQ(reassembler.next(out), FrameReassembler::Status::BadMagic);
    const std::vector<uint8_t> good = EncodeFrame(CMD_ATTACH, std::string_view("x"));
    reassembler.feed(good);
    EXPECT_EQ(reassembler.next(out), FrameReassembler::Status::BadMagic);
}

TEST(FrameReassembler, LengthBoundIsTheLargestPayload)
{
    struct Case {
        uint32_t len;
        FrameReassembler::Status status;
    };
    for (const Case& c : { Case { MAX_KEY_FILTER_PAYLOAD, FrameReassembler::Status::NeedMore },
             Case { MAX_KEY_FILTER_PAYLOAD + 1, FrameReassembler::Status::TooLong },
             Case { 0xFFFFFFFF, FrameReassembler::Status::TooLong } }) {
        SCOPED_TRACE(c.len);
        std::array<uint8_t, FRAME_HEADER_SIZE> header {};
        ServiceFrameHeader fields;
        fields.cmd = KM_IO_CONFIG_FILTER;
        fields.len = c.len;
        EncodeFrameHeader(fields, header);
        FrameReassembler reassembler;
        FrameReassembler::Frame out;
        // The header alone decides: a too-long frame is refused before its data arrives.
        reassembler.feed(header);
        EXPECT_EQ(reassembler.next(out), c.status);
    }
}

TEST(FrameReassembler, TakesTheLargestFrame)
{
    std::vector<uint8_t> data(MAX_KEY_FILTER_PAYLOAD);
    std::iota(data.begin(), data.end(), uint8_t(0));
    const std::vector<uint8_t> frame = EncodeFrame(KM_IO_CONFIG_FILTER, data);
    FrameReassembler reassembler;
    FrameReassembler::Frame out;
    for (size_t at = 0; at < frame.size(); at += 4000)
        reassembler.feed(std::span<const uint8_t>(frame).subspan(at, std::min<size_t>(4000, frame.size() - at)));
    ASSERT_EQ(reassembler.next(out), FrameReassembler::Status::Frame);
    EXPECT_EQ(out.data, data);
}

} // namespace
} // namespace vexa
