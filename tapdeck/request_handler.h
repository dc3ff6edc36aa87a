#pragma once

#include "device_backend.h"
#include "strike_statistics.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vexa {

/// The service's own command for its control commands (status, plug, unplug, strike): JSON
/// text such as {"control":"strike","vk":65,"count":3}. The program never sends it.
constexpr uint16_t kCmdControl = 0x7E01;

constexpr const char* kDeviceConnectedEvent = "::KMHID:DEVICE CONNECTED";
constexpr const char* kDeviceDisconnectedEvent = "::KMHID:DEVICE DISCONNECTED";

/// Answers the requests of one service, whatever connection they come on: every request gets
/// an answer text of at least one byte, to be sent back with the request's `cmd`. Requests that
/// do not parse or check are answered {"status":"error",...} and change nothing.
class RequestHandler {
public:
    struct Outcome {
        std::string answer;
        bool subscribe = false; // the connection gets device events from now on
    };

    /// `clockMs` gives the steady clock in milliseconds (for the statistics).
    /// Takes the device's strikes for the statistics while it lives.
    RequestHandler(DeviceBackend& device, std::function<int64_t()> clockMs);
    ~RequestHandler();
    RequestHandler(const RequestHandler&) = delete;
    RequestHandler& operator=(const RequestHandler&) = delete;

    Outcome handle(uint16_t cmd, std::span<const uint8_t> data);

    /// Called with each accepted key-filter payload, effect and per-key colour request.
    std::function<void(uint16_t cmd, std::span<const uint8_t> data)> onSettingTaken;

    /// The event text of the keyboard's present state.
    std::string deviceEventText() const;

    /// {"device":...,"attached":...,"effect":...,"keys":...,...,"macro_keys":[...]}
    std::string statusText() const;

    /// Counts a strike reported by the keyboard.
    void keyStruck(uint32_t virtualKey);

private:
    std::string taken(uint16_t cmd, std::span<const uint8_t> data, std::string answer);
    std::string handleKeyFilter(std::span<const uint8_t> data);
    std::string handleEffect(std::string_view text);
    std::string handleKeyColors(std::string_view text);
    std::string handleStatistics(std::string_view text);
    std::string handleControl(std::string_view text);

    DeviceBackend& m_device;
    std::function<int64_t()> m_clockMs;
    StrikeStatistics m_statistics;
    bool m_attached = false;
    nlohmann::ordered_json m_effect; // null until the first accepted request
    nlohmann::ordered_json m_keyColors;
    std::vector<uint8_t> m_keyFilterPayload; // the last accepted payload
    std::vector<MacroKeyRecord> m_macroKeys; // its keys, without steps
    std::vector<MacroKeyRecord> m_decodedKeys; // scratch of the last check, reused
};

} // namespace vexa
