#include "core/device/statistics_drawing.h"

#include <algorithm>

namespace vexa {

std::vector<ChartPoint> apmGraphPoints(const ChartRect& chart, const ApmStatistics& statistics)
{
    std::vector<ChartPoint> points;
    const int64_t width = int64_t { chart.right } - chart.left;
    const int64_t height = int64_t { chart.bottom } - chart.top;
    for (int i = 0; i < kApmHistorySize && 2 * int64_t { i } < width; ++i) {
        // 64 bits: a height times any 32-bit value fits, and the division truncates as it does in 32.
        const int64_t rise = height * statistics.apmHistory[static_cast<size_t>(i)] / kApmGraphFullScale;
        const int64_t y = std::clamp<int64_t>(int64_t { chart.bottom } - rise,
            int64_t { chart.top } - kApmGraphYLimit, int64_t { chart.bottom } + kApmGraphYLimit);
        points.push_back({ chart.left + 2 * i, static_cast<int>(y) });
    }
    return points;
}

int heatMapStep(int32_t count, int32_t maxStrikes)
{
    const int64_t level = maxStrikes / 10;
    for (int step = 0; step < 9; ++step) {
        if (count < (step + 1) * level)
            return step;
    }
    return 9;
}

uint32_t heatMapColor(int32_t count, int32_t maxStrikes)
{
    return HEAT_MAP_COLORS[heatMapStep(count, maxStrikes)];
}

} // namespace vexa
