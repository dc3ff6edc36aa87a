#include "core/device/service_frame.h"

#include <cstring>

namespace vexa {

namespace {

void put16(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t get16(const uint8_t* in)
{
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

uint32_t get32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16)
        | (static_cast<uint32_t>(in[3]) << 24);
}

} // namespace

void encodeFrameHeader(const ServiceFrameHeader& header, std::span<uint8_t, kFrameHeaderSize> out)
{
    put16(out.data() + 0, header.magic);
    put16(out.data() + 2, header.type);
    put16(out.data() + 4, header.cmd);
    put16(out.data() + 6, header.pad);
    put32(out.data() + 8, header.len);
    put32(out.data() + 12, header.reserved);
}

ServiceFrameHeader decodeFrameHeader(std::span<const uint8_t, kFrameHeaderSize> bytes)
{
    ServiceFrameHeader header;
    header.magic = get16(bytes.data() + 0);
    header.type = get16(bytes.data() + 2);
    header.cmd = get16(bytes.data() + 4);
    header.pad = get16(bytes.data() + 6);
    header.len = get32(bytes.data() + 8);
    header.reserved = get32(bytes.data() + 12);
    return header;
}

std::vector<uint8_t> encodeFrame(uint16_t cmd, std::span<const uint8_t> data)
{
    std::vector<uint8_t> frame(kFrameHeaderSize + data.size());
    ServiceFrameHeader header;
    header.cmd = cmd;
    header.len = static_cast<uint32_t>(data.size());
    encodeFrameHeader(header, std::span<uint8_t, kFrameHeaderSize>(frame.data(), kFrameHeaderSize));
    if (!data.empty())
        std::memcpy(frame.data() + kFrameHeaderSize, data.data(), data.size());
    return frame;
}

std::vector<uint8_t> encodeFrame(uint16_t cmd, std::string_view text)
{
    return encodeFrame(cmd, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace vexa
