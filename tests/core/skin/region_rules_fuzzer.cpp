// SPDX-License-Identifier: GPL-3.0-or-later
// Any picture gives runs that lie inside it, one pixel high, in row order and apart from each
// other; batches never exceed their size.
#include "core/skin/region_rules.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void checkRuns(const vexa::RegionRuns& runs, const vexa::PixelView& view)
{
    const vexa::RegionRect* previous = nullptr;
    for (const auto& batch : runs.batches) {
        if (batch.size() > vexa::kRegionBatchSize)
            std::abort();
        for (const auto& r : batch) {
            if (r.left < 0 || r.right > view.width || r.left >= r.right || r.top < 0 || r.bottom != r.top + 1
                || r.top >= view.height)
                std::abort();
            if (previous && (r.top < previous->top || (r.top == previous->top && r.left <= previous->right)))
                std::abort();
            previous = &r;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int width = 1 + data[0] % 64;
    const int padding = data[1] % 3;
    const size_t stride = static_cast<size_t>(width + padding) * 4;
    const int height = static_cast<int>((size - 2) / stride);
    if (height == 0)
        return 0;
    std::vector<uint8_t> pixels(data + 2, data + 2 + stride * static_cast<size_t>(height));
    const vexa::PixelView view { pixels.data(), width, height, static_cast<int32_t>(stride) };
    const auto mask = vexa::regionFromBitmap(view);
    if (!mask)
        std::abort();
    checkRuns(*mask, view);
    checkRuns(vexa::regionFromKeyImage(view), view);
    checkRuns(vexa::regionExcludingColor(view, vexa::pixelColor(view, 0, 0)), view);
    return 0;
}
