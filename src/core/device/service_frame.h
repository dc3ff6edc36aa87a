#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The frame that travels both ways between the program and the keyboard service: a 16-byte
// little-endian header followed by `len` data bytes.

constexpr uint16_t kFrameMagic = 0x935D;
constexpr size_t kFrameHeaderSize = 16;

constexpr uint16_t kCmdAttach = 1;
constexpr uint16_t kCmdDetach = 2;
constexpr uint16_t kKmIoConfigFilter = 3;
constexpr uint16_t kCmdSubscribe = 4;
constexpr uint16_t kCmdStat = 6;
constexpr uint16_t kCmdLightEffect = 0x12;
constexpr uint16_t kCmdLightKeys = 0x15;

/// The largest key-filter payload: 104 keys of 1000 steps, the end of section A, 105 section B
/// entries (the last is its end). No legitimate frame carries more data than this.
constexpr uint32_t kMaxKeyFilterPayload = 104 * 4012 + 12 + 105 * 16;
static_assert(kMaxKeyFilterPayload == 418940);

struct ServiceFrameHeader {
    uint16_t magic = kFrameMagic;
    uint16_t type = 0;
    uint16_t cmd = 0;
    uint16_t pad = 0;
    uint32_t len = 0;
    uint32_t reserved = 0;
};

/// A frame received from the service, as the program hands it on: its command, its type (traces
/// only) and its data bytes, which may hold zero bytes.
struct ServiceFrame {
    uint16_t cmd = 0;
    uint16_t type = 0;
    std::string data;

    /// The data as the service's text: up to its first zero byte.
    std::string_view text() const { return std::string_view(data.c_str()); }
};

/// Writes the header's 16-byte wire image into `out` (at least kFrameHeaderSize bytes).
void encodeFrameHeader(const ServiceFrameHeader& header, std::span<uint8_t, kFrameHeaderSize> out);

/// Reads a header from its 16-byte wire image; nothing is checked.
ServiceFrameHeader decodeFrameHeader(std::span<const uint8_t, kFrameHeaderSize> bytes);

/// One whole frame: header (magic, `type` 0, `cmd`, `len` = data size) followed by the data.
std::vector<uint8_t> encodeFrame(uint16_t cmd, std::span<const uint8_t> data);
std::vector<uint8_t> encodeFrame(uint16_t cmd, std::string_view text);

} // namespace vexa
