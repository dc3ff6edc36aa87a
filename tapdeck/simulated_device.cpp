#include "simulated_device.h"

namespace vexa {

SimulatedDevice::SimulatedDevice(int64_t connectAtMs)
    : m_connectAtMs(connectAtMs)
{
}

std::optional<int64_t> SimulatedDevice::nextDeadline() const
{
    return m_connectAtMs;
}

void SimulatedDevice::process(int64_t nowMs)
{
    if (m_connectAtMs && nowMs >= *m_connectAtMs) {
        m_connectAtMs.reset();
        setConnected(true);
    }
}

void SimulatedDevice::applyMacroKeys(std::span<const uint8_t> /*payload*/, const std::vector<MacroKeyRecord>& keys)
{
    m_macroKeys.reset();
    for (const MacroKeyRecord& key : keys) {
        if (key.virtualKey != 0)
            m_macroKeys.set(key.virtualKey);
    }
}

bool SimulatedDevice::simulatePresence(bool connected)
{
    m_connectAtMs.reset();
    setConnected(connected);
    return true;
}

bool SimulatedDevice::simulateStrikes(uint32_t virtualKey, uint32_t count)
{
    if (!m_connected)
        return false;
    const bool macroKey = isMacroKey(virtualKey);
    for (uint32_t i = 0; i < count; ++i) {
        if (macroKey)
            ++m_macroPlays;
        if (onKeyStruck)
            onKeyStruck(virtualKey);
    }
    return true;
}

void SimulatedDevice::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    if (onConnectionChanged)
        onConnectionChanged(connected);
}

} // namespace vexa
