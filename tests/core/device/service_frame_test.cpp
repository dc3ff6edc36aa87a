#include "core/device/frame_reassembler.h"
#include "core/device/service_frame.h"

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
    const std::vector<uint8_t> frame = encodeFrame(kCmdLightKeys, std::string_view("{}"));
    EXPECT_EQ(frame, bytes({ 0x5D, 0x93, 0, 0, 0x15, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, '{', '}' }));
}

TEST(ServiceFrame, FrameWithoutDataIsSixteenBytes)
{
    EXPECT_EQ(encodeFrame(kCmdSubscribe, std::span<const uint8_t>()),
        bytes({ 0x5D, 0x93, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST(ServiceFrame, HeaderRoundTripKeepsEveryField)
{
    const ServiceFrameHeader header { 0x1234, 0xBEEF, 0x7E01, 0x0102, 0xA0B0C0D0, 0x11223344 };
    std::array<uint8_t, kFrameHeaderSize> image {};
    encodeFrameHeader(header, image);
    EXPECT_EQ(image[0], 0x34);
    EXPECT_EQ(image[8], 0xD0);
    EXPECT_EQ(image[11], 0xA0);
    const ServiceFrameHeader back = decodeFrameHeader(image);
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
    for (const auto& frame : { encodeFrame(kCmdAttach, std::span<const uint8_t>()),
             encodeFrame(kCmdStat, std::string_view("{\"command\": \"start\"}")),
             encodeFrame(kCmdLightEffect, std::string(5000, 'x')) })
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
        EXPECT_EQ(frames[0].header.cmd, kCmdAttach);
        EXPECT_TRUE(frames[0].data.empty());
        EXPECT_EQ(frames[1].header.cmd, kCmdStat);
        EXPECT_EQ(std::string(frames[1].data.begin(), frames[1].data.end()), "{\"command\": \"start\"}");
        EXPECT_EQ(frames[2].data.size(), 5000u);
        EXPECT_FALSE(reassembler.hasPartialFrame());
    }
}

TEST(FrameReassembler, WaitsForTheWholeFrame)
{
    const std::vector<uint8_t> frame = encodeFrame(kCmdStat, std::string_view("abc"));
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
    std::vector<uint8_t> frame = encodeFrame(kCmdAttach, std::string_view("x"));
    frame[1] = 0x94;
    FrameReassembler reassembler;
    FrameReassembler::Frame out;
    reassembler.feed(frame);
    EXPECT_EQ(reassembler.next(out), FrameReassembler::Status::BadMagic);
    const std::vector<uint8_t> good = encodeFrame(kCmdAttach, std::string_view("x"));
    reassembler.feed(good);
    EXPECT_EQ(reassembler.next(out), FrameReassembler::Status::BadMagic);
}

TEST(FrameReassembler, LengthBoundIsTheLargestPayload)
{
    struct Case {
        uint32_t len;
        FrameReassembler::Status status;
    };
    for (const Case& c : { Case { kMaxKeyFilterPayload, FrameReassembler::Status::NeedMore },
             Case { kMaxKeyFilterPayload + 1, FrameReassembler::Status::TooLong },
             Case { 0xFFFFFFFF, FrameReassembler::Status::TooLong } }) {
        SCOPED_TRACE(c.len);
        std::array<uint8_t, kFrameHeaderSize> header {};
        ServiceFrameHeader fields;
        fields.cmd = kKmIoConfigFilter;
        fields.len = c.len;
        encodeFrameHeader(fields, header);
        FrameReassembler reassembler;
        FrameReassembler::Frame out;
        // The header alone decides: a too-long frame is refused before its data arrives.
        reassembler.feed(header);
        EXPECT_EQ(reassembler.next(out), c.status);
    }
}

TEST(FrameReassembler, TakesTheLargestFrame)
{
    std::vector<uint8_t> data(kMaxKeyFilterPayload);
    std::iota(data.begin(), data.end(), uint8_t(0));
    const std::vector<uint8_t> frame = encodeFrame(kKmIoConfigFilter, data);
    FrameReassembler reassembler;
    FrameReassembler::Frame out;
    for (size_t at = 0; at < frame.size(); at += 4000)
        reassembler.feed(std::span<const uint8_t>(frame).subspan(at, std::min<size_t>(4000, frame.size() - at)));
    ASSERT_EQ(reassembler.next(out), FrameReassembler::Status::Frame);
    EXPECT_EQ(out.data, data);
}

/// A frame as another service might write it: its own magic and its own idea of `len`.
std::vector<uint8_t> foreignFrame(uint16_t cmd, std::string_view text, uint32_t len, uint16_t magic = kFrameMagic)
{
    ServiceFrameHeader header;
    header.magic = magic;
    header.cmd = cmd;
    header.len = len;
    std::vector<uint8_t> frame(kFrameHeaderSize);
    encodeFrameHeader(header, std::span<uint8_t, kFrameHeaderSize>(frame.data(), kFrameHeaderSize));
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

uint32_t size32(std::string_view text)
{
    return static_cast<uint32_t>(text.size());
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// What the program reads from a service: frames whose `len` fits are cut by it; a `len` that
// counts the header too, a `len` of 0 before data, a `len` beyond the bound and a foreign magic
// are read as well, with each receive telling where such a frame ends.
TEST(FrameReassembler, TolerantReadingTakesWhatAServiceSendsHoweverItFillsTheHeader)
{
    using Texts = std::vector<std::pair<uint16_t, std::string>>;
    const std::string event = "::KMHID:DEVICE CONNECTED";
    const std::string answer = "{\"apm\":12}";
    const std::string longText(40, 'L');
    const std::vector<uint8_t> dataLength = foreignFrame(kCmdSubscribe, event, size32(event));
    const std::vector<uint8_t> wholeLength = foreignFrame(kCmdSubscribe, event, 16 + size32(event));
    const std::vector<uint8_t> wholeAnswer = foreignFrame(kCmdStat, answer, 16 + size32(answer));
    const std::vector<uint8_t> zeroLength = foreignFrame(kCmdSubscribe, event, 0);
    const std::vector<uint8_t> longFrame = foreignFrame(kCmdStat, longText, size32(longText));
    auto cut = [](const std::vector<uint8_t>& frame, size_t from, size_t to) {
        return std::vector<uint8_t>(frame.begin() + static_cast<std::ptrdiff_t>(from),
            frame.begin() + static_cast<std::ptrdiff_t>(std::min(to, frame.size())));
    };
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> receives;
        Texts frames;
    };
    const Case cases[] = {
        { "len = n, two in one receive", { joined({ dataLength, foreignFrame(kCmdStat, answer, size32(answer)) }) },
            { { kCmdSubscribe, event }, { kCmdStat, answer } } },
        { "len = n, split in the header and in the data",
            { cut(dataLength, 0, 5), cut(dataLength, 5, 20), cut(dataLength, 20, 999) }, { { kCmdSubscribe, event } } },
        { "len = 16 + n", { wholeLength }, { { kCmdSubscribe, event } } },
        { "len = 16 + n, two in one receive", { joined({ wholeLength, wholeAnswer }) },
            { { kCmdSubscribe, event }, { kCmdStat, answer } } },
        { "len = 16 + n, split in the data", { cut(wholeLength, 0, 20), cut(wholeLength, 20, 999) },
            { { kCmdSubscribe, event } } },
        { "len = 0 with data", { zeroLength, zeroLength }, { { kCmdSubscribe, event }, { kCmdSubscribe, event } } },
        { "len = 0 without data", { foreignFrame(kCmdAttach, "", 0) }, { { kCmdAttach, "" } } },
        { "len = 0, two in one receive", { joined({ zeroLength, foreignFrame(kCmdStat, answer, 0) }) },
            { { kCmdSubscribe, event }, { kCmdStat, answer } } },
        { "a header alone and a frame in one receive", { joined({ foreignFrame(kCmdAttach, "", 0), dataLength }) },
            { { kCmdAttach, "" }, { kCmdSubscribe, event } } },
        { "len beyond the bound", { foreignFrame(kCmdStat, answer, 0xFFFFFFFF), dataLength },
            { { kCmdStat, answer }, { kCmdSubscribe, event } } },
        { "foreign magic",
            { foreignFrame(kCmdSubscribe, event, size32(event), 0x1234),
                foreignFrame(kCmdStat, answer, size32(answer), 0) },
            { { kCmdSubscribe, event }, { kCmdStat, answer } } },
        // Once a frame cut by its `len` ended with its receive, `len` counts the data: a frame
        // whose first part happens to end 16 bytes short is waited for.
        { "len = n, known, split 16 bytes before the end",
            { dataLength, cut(longFrame, 0, longFrame.size() - 16), cut(longFrame, longFrame.size() - 16, 999) },
            { { kCmdSubscribe, event }, { kCmdStat, longText } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReassembler reassembler(4096, FrameReassembler::Reading::Tolerant);
        Texts frames;
        for (const std::vector<uint8_t>& receive : c.receives) {
            reassembler.feed(receive);
            FrameReassembler::Frame frame;
            FrameReassembler::Status status;
            while ((status = reassembler.next(frame)) == FrameReassembler::Status::Frame)
                frames.emplace_back(frame.header.cmd, std::string(frame.data.begin(), frame.data.end()));
            EXPECT_EQ(status, FrameReassembler::Status::NeedMore);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_FALSE(reassembler.hasPartialFrame());
    }
}

} // namespace
} // namespace vexa
