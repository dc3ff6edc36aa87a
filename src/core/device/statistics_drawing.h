#pragma once

#include "core/device/apm_statistics.h"

#include <cstdint>
#include <vector>

namespace vexa {

// Where the advanced page draws a measurement: the points of the APM graph and the colour of each
// key of the strike heat map. Plain arithmetic, so that the page only paints what comes out.

/// A rectangle as the window keeps it: right and bottom lie just outside.
struct ChartRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ChartPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ChartPoint&) const = default;
};

/// The APM value that reaches the top of the graph.
constexpr int kApmGraphFullScale = 300;

/// How far above or below the chart a point may lie; values far beyond the scale (the service's
/// answers are outside input) are held there instead of overflowing the drawing's coordinates.
constexpr int kApmGraphYLimit = 32767;

/// The points of the graph: point i at x = left + 2 i and y = bottom - height * history[i] / 300
/// (integer division), for i from 0 while 2 i is below the width and i below 627.
std::vector<ChartPoint> apmGraphPoints(const ChartRect& chart, const ApmStatistics& statistics);

/// The ten colours of the heat map (0x00BBGGRR), from the fewest strikes to the most.
constexpr uint32_t HEAT_MAP_COLORS[10]
    = { 0xFF0000, 0xFF0033, 0xFF0066, 0xFF0099, 0xFF00CC, 0xCC00FF, 0x9900FF, 0x0A00FF, 0x3300FF, 0x0000FF };

/// The step (0..9) of a key struck `count` times when the most struck key has `maxStrikes`:
/// with L = maxStrikes / 10, the first step whose (step + 1) * L the count stays below, else 9.
int heatMapStep(int32_t count, int32_t maxStrikes);

/// HEAT_MAP_COLORS of heatMapStep.
uint32_t heatMapColor(int32_t count, int32_t maxStrikes);

} // namespace vexa
