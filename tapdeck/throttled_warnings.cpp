#include "throttled_warnings.h"

#include "service_log.h"

namespace vexa {

ThrottledWarnings::ThrottledWarnings(int64_t quietMs)
    : m_quietMs(quietMs)
{
}

void ThrottledWarnings::warn(const std::string& kind, const std::string& text, int64_t nowMs)
{
    Kind& entry = m_kinds[kind];
    if (nowMs < entry.quietUntilMs) {
        ++entry.heldBack;
        entry.lastText = text;
        return;
    }
    ServiceLog::warning(text);
    entry.quietUntilMs = nowMs + m_quietMs;
}

void ThrottledWarnings::flush(int64_t nowMs)
{
    for (auto it = m_kinds.begin(); it != m_kinds.end();) {
        Kind& entry = it->second;
        if (nowMs < entry.quietUntilMs) {
            ++it;
            continue;
        }
        if (entry.heldBack == 0) {
            it = m_kinds.erase(it); // quiet for a whole period: the next one is written at once
            continue;
        }
        ServiceLog::warning(
            entry.lastText + " (" + std::to_string(entry.heldBack) + " more like it since the last such line)");
        entry.heldBack = 0;
        entry.quietUntilMs = nowMs + m_quietMs;
        ++it;
    }
}

std::optional<int64_t> ThrottledWarnings::nextFlush() const
{
    std::optional<int64_t> earliest;
    for (const auto& [kind, entry] : m_kinds) {
        if (!earliest || entry.quietUntilMs < *earliest)
            earliest = entry.quietUntilMs;
    }
    return earliest;
}

} // namespace vexa
