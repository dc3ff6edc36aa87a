#pragma once

#include "core/device/key_filter_payload.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa {

/// One keyboard as the service drives it. The service's loop owns the backend: it waits on
/// pollFds() and nextDeadline(), then calls process(). Backends report presence changes and
/// key strikes through the two callbacks, always from inside process() or a simulate call.
class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;

    std::function<void(bool connected)> onConnectionChanged;
    std::function<void(uint32_t virtualKey)> onKeyStruck;

    virtual std::string name() const = 0;
    virtual bool isConnected() const = 0;

    // The keyboard follows the configuration it was last sent whether the configurator is
    // attached or not: the user's macro keys keep working after the window closes.
    /// A checked key-filter payload. `keys` gives each macro key's position and virtual key,
    /// without steps; decodeKeyFilterPayload(payload, ...) gives the steps where needed.
    virtual void applyMacroKeys(std::span<const uint8_t> payload, const std::vector<MacroKeyRecord>& keys) = 0;
    /// The effect and per-key colour requests, already checked, as their JSON texts.
    virtual void applyEffect(const std::string& request) = 0;
    virtual void applyKeyColors(const std::string& request) = 0;

    /// File descriptors the loop waits on for reading; process() is called when one is ready.
    virtual std::vector<int> pollFds() const { return {}; }
    /// The next time (steady clock, milliseconds) the backend wants process() called.
    virtual std::optional<int64_t> nextDeadline() const { return std::nullopt; }
    virtual void process(int64_t /*nowMs*/) { }

    /// Macro keys played since start; only backends that play macros themselves count them.
    virtual uint64_t macroPlayCount() const { return 0; }

    // Hooks of the simulated keyboard for users and tests; false where the backend has none.
    virtual bool simulatePresence(bool /*connected*/) { return false; }
    virtual bool simulateStrikes(uint32_t /*virtualKey*/, uint32_t /*count*/) { return false; }
};

} // namespace vexa
