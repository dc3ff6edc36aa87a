#include "core/device/statistics_drawing.h"

#include <gtest/gtest.h>

#include <climits>

namespace vexa {
namespace {

TEST(StatisticsDrawing, HeatMapColourOfEachCountFollowsTheTenSteps)
{
    struct Case {
        int32_t count;
        int32_t maxStrikes;
        uint32_t color;
    };
    const Case cases[] = {
        // L = 10: one step per ten strikes, from blue to red.
        { 0, 100, 0xFF0000 },
        { 5, 100, 0xFF0000 },
        { 9, 100, 0xFF0000 },
        { 10, 100, 0xFF0033 },
        { 29, 100, 0xFF0066 },
        { 30, 100, 0xFF0099 },
        { 49, 100, 0xFF00CC },
        { 50, 100, 0xCC00FF },
        { 69, 100, 0x9900FF },
        { 70, 100, 0x0A00FF },
        { 85, 100, 0x3300FF },
        { 89, 100, 0x3300FF },
        { 90, 100, 0x0000FF }, // 9 L or more
        { 95, 100, 0x0000FF },
        { 100, 100, 0x0000FF },
        // L = 0 (fewer than ten strikes at most): every key is red.
        { 0, 9, 0x0000FF },
        { 5, 9, 0x0000FF },
        { 9, 9, 0x0000FF },
        { 0, 0, 0x0000FF },
        // Integer division of the maximum: 109 gives L = 10 as well.
        { 19, 109, 0xFF0033 },
        // Counts the service should never send still get a step.
        { -5, 100, 0xFF0000 },
        { INT32_MAX, INT32_MAX, 0x0000FF },
        { INT32_MAX / 10 * 9 - 1, INT32_MAX, 0x3300FF },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heatMapColor(c.count, c.maxStrikes), c.color) << c.count << " of " << c.maxStrikes;
    }
}

TEST(StatisticsDrawing, GraphPointsTwoPixelsApartScaledTo300)
{
    ApmStatistics s;
    s.apmHistory[0] = 0;
    s.apmHistory[1] = 300; // touches the top
    s.apmHistory[2] = 150;
    s.apmHistory[3] = 600; // above the chart
    s.apmHistory[4] = -150; // below it
    const ChartRect chart { 10, 20, 110, 320 }; // 100 wide, 300 high
    const std::vector<ChartPoint> points = apmGraphPoints(chart, s);
    ASSERT_EQ(points.size(), 50u); // 2 i below the width
    EXPECT_EQ(points[0], (ChartPoint { 10, 320 }));
    EXPECT_EQ(points[1], (ChartPoint { 12, 20 }));
    EXPECT_EQ(points[2], (ChartPoint { 14, 170 }));
    EXPECT_EQ(points[3], (ChartPoint { 16, -280 }));
    EXPECT_EQ(points[4], (ChartPoint { 18, 470 }));
    EXPECT_EQ(points[49], (ChartPoint { 108, 320 }));
}

TEST(StatisticsDrawing, GraphDividesAsIntegersAndTruncatesTowardsZero)
{
    ApmStatistics s;
    s.apmHistory[0] = 50;
    s.apmHistory[1] = -50;
    s.apmHistory[2] = 42;
    const std::vector<ChartPoint> points = apmGraphPoints({ 0, 0, 7, 7 }, s); // 7 high: 350 / 300 = 1
    ASSERT_EQ(points.size(), 4u); // i = 0..3: 2 i < 7
    EXPECT_EQ(points[0].y, 6);
    EXPECT_EQ(points[1].y, 8);
    EXPECT_EQ(points[2].y, 7 - 7 * 42 / 300);
}

TEST(StatisticsDrawing, GraphStopsAtThe627ValuesOfTheWindow)
{
    ApmStatistics s;
    for (int i = 0; i < kApmHistorySize; ++i)
        s.apmHistory[static_cast<size_t>(i)] = i % 301;
    const std::vector<ChartPoint> points = apmGraphPoints({ 0, 0, 2000, 300 }, s);
    ASSERT_EQ(points.size(), static_cast<size_t>(kApmHistorySize));
    EXPECT_EQ(points.back(), (ChartPoint { 2 * 626, 300 - 626 % 301 }));
    EXPECT_TRUE(apmGraphPoints({ 5, 5, 5, 100 }, s).empty()); // no width
    EXPECT_EQ(apmGraphPoints({ 0, 0, 1, 10 }, s).size(), 1u);
}

TEST(StatisticsDrawing, ValuesFarBeyondTheScaleAreHeldNearTheChart)
{
    ApmStatistics s;
    s.apmHistory[0] = INT32_MAX;
    s.apmHistory[1] = INT32_MIN;
    const std::vector<ChartPoint> points = apmGraphPoints({ 0, 100, 4, 500 }, s);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].y, 100 - kApmGraphYLimit);
    EXPECT_EQ(points[1].y, 500 + kApmGraphYLimit);
}

} // namespace
} // namespace vexa
