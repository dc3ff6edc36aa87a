#include "simulated_device.h"

#include <algorithm>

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
    const bool isMacroKey = std::any_of(m_macroKeys.begin(), m_macroKeys.end(),
        [virtualKey](const MacroKeyRecord& key) { return key.virtualKey == virtualKey; });
    for (uint32_t i = 0; i < count; ++i) {
        if (m_attached && isMacroKey)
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
