#include "core/skin/region_rules.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexa {

namespace {

uint32_t pixelAt(const uint8_t* row, int32_t x)
{
    uint32_t value;
    std::memcpy(&value, row + 4 * static_cast<size_t>(x), sizeof value);
    return value;
}

bool isWhite(uint32_t bgra)
{
    return (bgra | 0xFF000000u) == 0xFFFFFFFFu;
}

#if defined(__SSE2__)
// Four pixels at once: bit i of the result is set when pixel x + i is pure white.
int whiteMask4(const uint8_t* row, int32_t x)
{
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * static_cast<size_t>(x)));
    const __m128i opaque = _mm_or_si128(pixels, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const __m128i white = _mm_cmpeq_epi32(opaque, _mm_set1_epi32(-1));
    return _mm_movemask_ps(_mm_castsi128_ps(white));
}
#endif

// First x >= from whose whiteness equals `white`; width when there is none. The mask of a
// whole window is mostly long runs, so the scan goes four pixels at a time where it can.
int32_t findWhiteness(const uint8_t* row, int32_t from, int32_t width, bool white)
{
    int32_t x = from;
#if defined(__SSE2__)
    const int stopMask = white ? 0 : 0xF; // the mask value that means "keep going"
    while (x + 4 <= width) {
        const int mask = whiteMask4(row, x);
        if (mask != stopMask) {
            const int hits = white ? mask : (~mask & 0xF);
            return x + __builtin_ctz(static_cast<unsigned>(hits));
        }
        x += 4;
    }
#endif
    while (x < width && isWhite(pixelAt(row, x)) != white)
        ++x;
    return x;
}

const uint8_t* rowAt(const PixelView& pixels, int32_t y)
{
    return pixels.bits + static_cast<size_t>(y) * static_cast<size_t>(pixels.stride);
}

// Runs of pixels for which `inside` holds, one batch for the whole picture.
template <typename Inside> RegionRuns runsWhere(const PixelView& pixels, Inside inside)
{
    RegionRuns runs;
    runs.batches.emplace_back();
    if (pixels.isNull())
        return runs;
    auto& rects = runs.batches.back();
    for (int32_t y = 0; y < pixels.height; ++y) {
        const uint8_t* row = rowAt(pixels, y);
        int32_t x = 0;
        while (x < pixels.width) {
            while (x < pixels.width && !inside(pixelAt(row, x)))
                ++x;
            const int32_t x0 = x;
            while (x < pixels.width && inside(pixelAt(row, x)))
                ++x;
            if (x > x0)
                rects.push_back({ x0, y, x, y + 1 });
        }
    }
    return runs;
}

} // namespace

size_t RegionRuns::rectCount() const
{
    size_t count = 0;
    for (const auto& batch : batches)
        count += batch.size();
    return count;
}

std::optional<RegionRuns> regionFromBitmap(const PixelView& pixels)
{
    if (pixels.isNull())
        return std::nullopt;
    RegionRuns runs;
    runs.batches.emplace_back();
    for (int32_t y = 0; y < pixels.height; ++y) {
        const uint8_t* row = rowAt(pixels, y);
        int32_t x = 0;
        while (x < pixels.width) {
            const int32_t x0 = findWhiteness(row, x, pixels.width, false);
            if (x0 >= pixels.width)
                break;
            const int32_t x1 = findWhiteness(row, x0, pixels.width, true);
            if (runs.batches.back().size() == kRegionBatchSize) {
                runs.batches.emplace_back();
                runs.batches.back().reserve(kRegionBatchSize);
            }
            runs.batches.back().push_back({ x0, y, x1, y + 1 });
            x = x1;
        }
    }
    return runs;
}

RegionRuns regionFromKeyImage(const PixelView& pixels)
{
    return runsWhere(pixels, [](uint32_t bgra) {
        const uint32_t blue = bgra & 0xFF;
        const uint32_t green = (bgra >> 8) & 0xFF;
        const uint32_t red = (bgra >> 16) & 0xFF;
        const uint32_t alpha = bgra >> 24;
        return blue == 255 && alpha + green + red >= 600;
    });
}

RegionRuns regionExcludingColor(const PixelView& pixels, uint32_t rgb)
{
    const uint32_t key = rgb & 0x00FFFFFFu;
    return runsWhere(pixels, [key](uint32_t bgra) { return (bgra & 0x00FFFFFFu) != key; });
}

uint32_t pixelColor(const PixelView& pixels, int32_t x, int32_t y)
{
    if (pixels.isNull() || x < 0 || y < 0 || x >= pixels.width || y >= pixels.height)
        return 0;
    return pixelAt(rowAt(pixels, y), x) & 0x00FFFFFFu;
}

} // namespace vexa
