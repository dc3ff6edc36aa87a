#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vexa {

/// A rectangle of a region, right and bottom exclusive.
struct RegionRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const RegionRect&) const = default;
};

/// Read-only 32-bit pixels, 4 bytes each in the order blue, green, red, alpha; `stride` is the
/// number of bytes from one row to the next.
struct PixelView {
    const uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;

    bool isNull() const { return bits == nullptr || width <= 0 || height <= 0; }
};

/// One run-length description of a shape: rows of one-pixel-high rectangles, top to bottom and
/// left to right, never touching each other sideways. The rectangles come in batches (each at most
/// `kRegionBatchSize`) that are combined into one region.
struct RegionRuns {
    std::vector<std::vector<RegionRect>> batches;

    /// All rectangles of all batches.
    size_t rectCount() const;
};

constexpr size_t kRegionBatchSize = 2000;

/// The mask rule: a pixel is outside exactly when its red, green and blue are all 255 (alpha is
/// not looked at). Returns nothing for a missing picture, and one empty batch for an all-white one.
std::optional<RegionRuns> regionFromBitmap(const PixelView& pixels);

/// The key rule: a pixel is inside exactly when its blue is 255 and alpha + green + red >= 600.
/// Empty (no rectangles) for a missing picture.
RegionRuns regionFromKeyImage(const PixelView& pixels);

/// Every pixel whose red, green and blue differ from `rgb` (0x00RRGGBB) is inside; the shape rule
/// of the region button and of the slider thumbs.
RegionRuns regionExcludingColor(const PixelView& pixels, uint32_t rgb);

/// The colour 0x00RRGGBB of pixel (x, y); 0 outside the picture.
uint32_t pixelColor(const PixelView& pixels, int32_t x, int32_t y);

} // namespace vexa
