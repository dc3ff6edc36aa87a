#pragma once

#include <algorithm>
#include <cstdint>

// The arithmetic of the image sliders, in the bar's client coordinates. All divisions are
// integer divisions toward zero; a travel or range of no length counts as one pixel or keeps the
// thumb at its start instead of dividing by zero.
namespace vexa::slider {

inline int clampTo(int64_t value, int min, int max)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::min(min, max), std::max(min, max)));
}

/// Value of a horizontal thumb whose left edge is at `thumbLeft`.
inline int horizontalValue(int thumbLeft, int leftLimit, int rightLimit, int thumbWidth, int min, int max)
{
    int64_t travel = int64_t { rightLimit } - thumbWidth - leftLimit;
    if (travel <= 0)
        travel = 1;
    return clampTo(min + (int64_t { thumbLeft } - leftLimit) * (int64_t { max } - min) / travel, min, max);
}

/// Left edge of a horizontal thumb showing `value`.
inline int horizontalPosition(int value, int leftLimit, int rightLimit, int thumbWidth, int min, int max)
{
    if (max == min)
        return leftLimit;
    return static_cast<int>(
        (int64_t { rightLimit } - leftLimit - thumbWidth) * (int64_t { value } - min) / (int64_t { max } - min)
        + leftLimit);
}

/// Value of a vertical thumb whose top edge is at `thumbTop`; the maximum is at the top.
inline int verticalValue(int thumbTop, int topLimit, int bottomLimit, int thumbHeight, int min, int max)
{
    int64_t travel = int64_t { bottomLimit } - topLimit - thumbHeight;
    if (travel <= 0)
        travel = 1;
    const int f = clampTo(min + (int64_t { thumbTop } - topLimit) * (int64_t { max } - min) / travel, min, max);
    return static_cast<int>(int64_t { min } + max - f);
}

/// Top edge of a vertical thumb showing `value`.
inline int verticalPosition(int value, int topLimit, int bottomLimit, int thumbHeight, int min, int max)
{
    if (max == min)
        return topLimit;
    return static_cast<int>(
        (int64_t { bottomLimit } - topLimit - thumbHeight) * (int64_t { max } - value) / (int64_t { max } - min)
        + topLimit);
}

/// Value of a click at x on a horizontal bar `barWidth` wide.
inline int horizontalClickValue(int x, int barWidth, int min, int max)
{
    if (barWidth <= 0)
        return min;
    return clampTo(min + int64_t { x } * (int64_t { max } - min) / barWidth, min, max);
}

/// Value of a click at y on a vertical bar `barHeight` high; near the top is near the maximum.
inline int verticalClickValue(int y, int barHeight, int min, int max)
{
    const int f = barHeight <= 0 ? min : clampTo(min + int64_t { y } * (int64_t { max } - min) / barHeight, min, max);
    return static_cast<int>(int64_t { min } + max - f);
}

} // namespace vexa::slider
