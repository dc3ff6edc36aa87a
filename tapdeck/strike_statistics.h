#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vexa {

/// Counts key strikes during a measurement and writes the answers of the statistics requests.
/// Times are milliseconds of a steady clock, passed in by the caller.
///
/// History groups [t,s,v]: t is the group's start in seconds since the measurement started,
/// s its length in seconds and v the actions per minute within it (strikes x 60 / s). The
/// groups follow each other without gaps, so t + s of the last one is the length of the
/// measurement in seconds. The answer holds at most 100 groups, merged into longer groups as
/// the measurement grows, and is kept small enough to arrive in one receive of the program.
class StrikeStatistics {
public:
    struct HistoryGroup {
        int64_t t = 0;
        int64_t s = 0;
        int64_t v = 0;
        bool operator==(const HistoryGroup&) const = default;
    };

    /// Strikes are kept per second for at most this long; later seconds count as without strikes
    /// in the history (the totals per key and the realtime value still count them).
    static constexpr size_t kMaxSeconds = 7 * 24 * 3600;
    static constexpr size_t kMaxGroups = 100;
    /// Largest answer text: the whole frame stays within 4000 bytes, so that a client that takes
    /// each read of at most 4000 bytes as one frame still gets it whole.
    static constexpr size_t kAnswerBudget = 4000 - 16;

    /// Starts a new measurement, forgetting the previous one.
    void start(int64_t nowMs);
    /// Ends the measurement; its history stays readable until the next start.
    void stop(int64_t nowMs);
    bool isRunning() const { return m_running; }

    /// Counts one strike of the key; ignored while no measurement runs.
    void recordStrike(uint32_t virtualKey, int64_t nowMs);

    /// Strikes within the last 60 seconds of the running measurement; during its first minute the
    /// strikes so far x 60 / the seconds measured so far, as the history counts them. 0 when no
    /// measurement runs.
    int64_t realtimeApm(int64_t nowMs) const;

    /// The measurement's history in at most `maxGroups` groups (see the class comment).
    std::vector<HistoryGroup> history(int64_t nowMs, size_t maxGroups = kMaxGroups) const;

    /// Strikes of each virtual key, rising by key.
    const std::map<uint32_t, uint64_t>& strikesOfKeys() const { return m_strikesOfKeys; }

    /// {"apm":N}
    std::string realtimeAnswer(int64_t nowMs) const;
    /// {"apm_history":[[t,s,v],...],"strikes_of_keys":[[k,n],...]}, without blanks.
    std::string historyAnswer(int64_t nowMs, bool withStrikes) const;

private:
    int64_t elapsedSeconds(int64_t nowMs) const;

    bool m_running = false;
    bool m_started = false;
    int64_t m_startMs = 0;
    int64_t m_endMs = 0;
    std::vector<uint32_t> m_strikesPerSecond;
    std::map<uint32_t, uint64_t> m_strikesOfKeys;
};

} // namespace vexa
