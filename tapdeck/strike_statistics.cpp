#include "strike_statistics.h"

#include <algorithm>

namespace vexa {

void StrikeStatistics::start(int64_t nowMs)
{
    m_running = true;
    m_started = true;
    m_startMs = nowMs;
    m_endMs = nowMs;
    m_strikesPerSecond.clear();
    m_strikesOfKeys.clear();
}

void StrikeStatistics::stop(int64_t nowMs)
{
    if (!m_running)
        return;
    m_running = false;
    m_endMs = std::max(nowMs, m_startMs);
}

void StrikeStatistics::recordStrike(uint32_t virtualKey, int64_t nowMs)
{
    if (!m_running)
        return;
    ++m_strikesOfKeys[virtualKey];
    const int64_t second = std::max<int64_t>(0, nowMs - m_startMs) / 1000;
    if (second >= static_cast<int64_t>(kMaxSeconds))
        return;
    if (m_strikesPerSecond.size() <= static_cast<size_t>(second))
        m_strikesPerSecond.resize(static_cast<size_t>(second) + 1, 0);
    ++m_strikesPerSecond[static_cast<size_t>(second)];
}

int64_t StrikeStatistics::elapsedSeconds(int64_t nowMs) const
{
    if (!m_started)
        return 0;
    const int64_t end = m_running ? std::max(nowMs, m_startMs) : m_endMs;
    // A second that has begun counts, so every recorded strike lies inside the history.
    int64_t seconds = (end - m_startMs + 999) / 1000;
    seconds = std::max<int64_t>(seconds, static_cast<int64_t>(m_strikesPerSecond.size()));
    return seconds;
}

int64_t StrikeStatistics::realtimeApm(int64_t nowMs) const
{
    if (!m_running)
        return 0;
    const int64_t current = std::max<int64_t>(0, nowMs - m_startMs) / 1000;
    // Within the first minute there is no minute to count yet: the rate over the time measured so
    // far, counted as the history counts it (a begun second is a whole one), so both agree.
    const int64_t recorded = std::min<int64_t>(static_cast<int64_t>(m_strikesPerSecond.size()), current + 1);
    const int64_t measured = std::max((std::max<int64_t>(0, nowMs - m_startMs) + 999) / 1000, recorded);
    if (measured <= 60) {
        int64_t strikes = 0;
        for (int64_t second = 0; second < recorded; ++second)
            strikes += m_strikesPerSecond[static_cast<size_t>(second)];
        return measured > 0 ? strikes * 60 / measured : 0;
    }
    int64_t sum = 0;
    for (int64_t second = std::max<int64_t>(0, current - 59); second <= current; ++second) {
        if (second < static_cast<int64_t>(m_strikesPerSecond.size()))
            sum += m_strikesPerSecond[static_cast<size_t>(second)];
    }
    return sum;
}

std::vector<StrikeStatistics::HistoryGroup> StrikeStatistics::history(int64_t nowMs, size_t maxGroups) const
{
    const int64_t total = elapsedSeconds(nowMs);
    std::vector<HistoryGroup> groups;
    if (total <= 0 || maxGroups == 0)
        return groups;
    const int64_t groupCount = std::min<int64_t>(total, static_cast<int64_t>(maxGroups));
    const int64_t length = (total + groupCount - 1) / groupCount;
    for (int64_t t = 0; t < total; t += length) {
        const int64_t s = std::min(length, total - t);
        int64_t strikes = 0;
        for (int64_t second = t; second < t + s && second < static_cast<int64_t>(m_strikesPerSecond.size()); ++second)
            strikes += m_strikesPerSecond[static_cast<size_t>(second)];
        groups.push_back({ t, s, strikes * 60 / s });
    }
    return groups;
}

std::string StrikeStatistics::realtimeAnswer(int64_t nowMs) const
{
    return "{\"apm\":" + std::to_string(realtimeApm(nowMs)) + "}";
}

std::string StrikeStatistics::historyAnswer(int64_t nowMs, bool withStrikes) const
{
    std::string strikes = "[";
    if (withStrikes) {
        for (const auto& [key, count] : m_strikesOfKeys) {
            if (strikes.size() > 1)
                strikes += ',';
            strikes += "[" + std::to_string(key) + "," + std::to_string(count) + "]";
        }
    }
    strikes += "]";
    std::string answer;
    // Fewer, longer groups until the answer fits one receive of the program.
    for (size_t maxGroups = kMaxGroups;; maxGroups /= 2) {
        std::string groups = "[";
        for (const HistoryGroup& group : history(nowMs, maxGroups)) {
            if (groups.size() > 1)
                groups += ',';
            groups
                += "[" + std::to_string(group.t) + "," + std::to_string(group.s) + "," + std::to_string(group.v) + "]";
        }
        groups += "]";
        answer = "{\"apm_history\":" + groups + ",\"strikes_of_keys\":" + strikes + "}";
        if (answer.size() <= kAnswerBudget || maxGroups <= 1)
            return answer;
    }
}

} // namespace vexa
