#pragma once

#include "core/config/config_model.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

// The typing statistics measured by the keyboard service: the requests (kCmdStat texts) and the
// reading of their answers.

constexpr int kApmHistorySize = 627;

constexpr std::string_view kStatStartRequest = "{\"command\": \"start\"}";
constexpr std::string_view kStatStopRequest = "{\"command\": \"stop\"}";
constexpr std::string_view kStatRealtimeRequest = "{\"command\": \"get_realtime_stat\"}";
constexpr std::string_view kStatHistoryRequest = "{\"command\": \"get_history_stat\",\"require_strikes\": 1}";

/// The state of one measurement, as the advanced page draws it.
struct ApmStatistics {
    int32_t apm = 0; // the last value received
    int32_t apmMax = 0; // the greatest value of the measurement
    std::array<int32_t, kApmHistorySize> apmHistory {}; // oldest first
    int32_t historySpan = 0; // first plus second number of the last history group; drawn while above 0
    std::array<int32_t, kKeyCount> strikes {}; // per key position
    int32_t maxStrikes = 0;

    /// Everything to 0, as a new measurement starts.
    void reset() { *this = ApmStatistics {}; }
};

/// What an answer was, and the text the current-APM label shows after a realtime answer.
struct StatisticsAnswer {
    enum class Kind { Ignored, Realtime, History };
    Kind kind = Kind::Ignored;
    std::string currentApmText; // Realtime: the cut text after "apm":
};

/// Reads one kCmdStat answer into `statistics`. A realtime answer (`"apm":` and an integer up to
/// "," or "}") sets apm and apmMax; a history answer (`"apm_history":` groups [t,s,v] and
/// `"strikes_of_keys":` groups [k,n]) fills the history window (the newest 627 values stay) and the
/// strikes of the positions whose key has virtual-key code k. Other text is ignored.
StatisticsAnswer parseStatisticsAnswer(std::string_view text, ApmStatistics& statistics);

} // namespace vexa
