#pragma once

#include "device_backend.h"

#include <bitset>

namespace vexa {

/// A virtual keyboard: it appears a moment after the service starts, keeps everything it is
/// sent, and takes strikes and hot-plug from the control commands. A strike of a macro key
/// plays its macro (counted) instead of the key itself.
class SimulatedDevice : public DeviceBackend {
public:
    /// The keyboard connects at `connectAtMs` (steady clock) unless plugged or unplugged first.
    explicit SimulatedDevice(int64_t connectAtMs);

    // DeviceBackend:
    std::string name() const override { return "simulated"; }
    bool isConnected() const override { return m_connected; }
    void applyMacroKeys(std::span<const uint8_t> payload, const std::vector<MacroKeyRecord>& keys) override;
    void applyEffect(const std::string& request) override { m_effect = request; }
    void applyKeyColors(const std::string& request) override { m_keyColors = request; }
    std::optional<int64_t> nextDeadline() const override;
    void process(int64_t nowMs) override;
    uint64_t macroPlayCount() const override { return m_macroPlays; }
    bool simulatePresence(bool connected) override;
    bool simulateStrikes(uint32_t virtualKey, uint32_t count) override;

    bool isMacroKey(uint32_t virtualKey) const { return virtualKey < m_macroKeys.size() && m_macroKeys[virtualKey]; }
    const std::string& effect() const { return m_effect; }
    const std::string& keyColors() const { return m_keyColors; }

private:
    void setConnected(bool connected);

    std::optional<int64_t> m_connectAtMs;
    bool m_connected = false;
    std::bitset<65536> m_macroKeys; // by virtual key: the service keeps the steps themselves
    std::string m_effect;
    std::string m_keyColors;
    uint64_t m_macroPlays = 0;
};

} // namespace vexa
