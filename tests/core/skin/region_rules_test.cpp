#include "core/skin/region_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa {
namespace {

// A small picture of 32-bit pixels stored as blue, green, red, alpha.
struct Picture {
    int width;
    int height;
    std::vector<uint8_t> bytes;

    Picture(int w, int h, uint32_t argb)
        : width(w)
        , height(h)
        , bytes(static_cast<size_t>(w) * h * 4)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                set(x, y, argb);
    }
    void set(int x, int y, uint32_t argb)
    {
        uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = argb & 0xFF;
        p[1] = (argb >> 8) & 0xFF;
        p[2] = (argb >> 16) & 0xFF;
        p[3] = argb >> 24;
    }
    PixelView view() const { return { bytes.data(), width, height, width * 4 }; }
};

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

std::vector<RegionRect> allRects(const RegionRuns& runs)
{
    std::vector<RegionRect> rects;
    for (const auto& batch : runs.batches)
        rects.insert(rects.end(), batch.begin(), batch.end());
    return rects;
}

TEST(RegionFromBitmap, MissingPictureGivesNoRegion)
{
    EXPECT_FALSE(regionFromBitmap(PixelView {}).has_value());
}

TEST(RegionFromBitmap, AllWhiteGivesARegionWithoutRectangles)
{
    const Picture white(7, 3, kWhite);
    const auto runs = regionFromBitmap(white.view());
    ASSERT_TRUE(runs.has_value());
    EXPECT_EQ(runs->rectCount(), 0u);
}

TEST(RegionFromBitmap, OnlyExactWhiteIsOutsideWhateverTheAlpha)
{
    Picture mask(9, 2, kWhite);
    mask.set(1, 0, 0xFFFFFFFE); // blue 254: inside
    mask.set(2, 0, 0xFFFEFFFF); // red 254: inside
    mask.set(3, 0, 0x00FFFFFF); // white with alpha 0: outside
    mask.set(5, 0, kBlack);
    mask.set(6, 0, kBlack);
    mask.set(8, 1, 0xFF80FFFF);
    const auto runs = regionFromBitmap(mask.view());
    ASSERT_TRUE(runs.has_value());
    const std::vector<RegionRect> expected = { { 1, 0, 3, 1 }, { 5, 0, 7, 1 }, { 8, 1, 9, 2 } };
    EXPECT_EQ(allRects(*runs), expected);
}

TEST(RegionFromBitmap, RunsReachingTheRightEdgeAndWideRowsAreWhole)
{
    // Widths around the four-pixel steps of the scan, runs at either edge.
    for (int width : { 1, 3, 4, 5, 8, 13 }) {
        Picture mask(width, 1, kBlack);
        mask.set(width / 2, 0, kWhite);
        const auto runs = regionFromBitmap(mask.view());
        ASSERT_TRUE(runs.has_value());
        std::vector<RegionRect> expected;
        if (width / 2 > 0)
            expected.push_back({ 0, 0, width / 2, 1 });
        if (width / 2 + 1 < width)
            expected.push_back({ width / 2 + 1, 0, width, 1 });
        EXPECT_EQ(allRects(*runs), expected) << "width " << width;
    }
}

TEST(RegionFromBitmap, RowsPastTwoThousandRunsComeInBatches)
{
    Picture mask(5000, 1, kWhite);
    for (int x = 0; x < 5000; x += 2)
        mask.set(x, 0, kBlack); // 2500 separate runs
    const auto runs = regionFromBitmap(mask.view());
    ASSERT_TRUE(runs.has_value());
    ASSERT_EQ(runs->batches.size(), 2u);
    EXPECT_EQ(runs->batches[0].size(), 2000u);
    EXPECT_EQ(runs->batches[1].size(), 500u);
    EXPECT_EQ(runs->batches[1].back(), (RegionRect { 4998, 0, 4999, 1 }));
}

TEST(RegionFromBitmap, StrideLongerThanTheRowIsHonoured)
{
    // Two rows of 2 pixels in rows of 3 pixels' room; the padding pixel is black but not read.
    std::vector<uint8_t> bytes(2 * 12, 0);
    for (int i = 0; i < 8; ++i)
        bytes[i] = 0xFF; // row 0: white, white
    const PixelView view { bytes.data(), 2, 2, 12 };
    const auto runs = regionFromBitmap(view);
    ASSERT_TRUE(runs.has_value());
    const std::vector<RegionRect> expected = { { 0, 1, 2, 2 } };
    EXPECT_EQ(allRects(*runs), expected);
}

TEST(regionFromKeyImage, BlueMustBeFullAndTheRestAddUpToSixHundred)
{
    struct Case {
        uint32_t argb;
        bool inside;
    };
    const Case cases[] = {
        { 0x5AFFFFFF, true }, // alpha 90 + 255 + 255 = 600
        { 0x59FFFFFF, false }, // alpha 89
        { 0xFFFFFFFE, false }, // blue 254
        { 0xFF5AFFFF, true }, // red 90
        { 0xFF0000FF, false }, // pure blue: 255 only
        { 0x00FFFFFF, false }, // transparent white
    };
    for (const Case& c : cases) {
        Picture key(3, 1, 0);
        key.set(1, 0, c.argb);
        const auto rects = allRects(regionFromKeyImage(key.view()));
        if (c.inside)
            EXPECT_EQ(rects, (std::vector<RegionRect> { { 1, 0, 2, 1 } })) << std::hex << c.argb;
        else
            EXPECT_TRUE(rects.empty()) << std::hex << c.argb;
    }
}

TEST(RegionExcludingColor, LeavesOutExactlyTheKeyColour)
{
    Picture picture(4, 2, 0xFF00FF00); // green background
    picture.set(1, 0, 0xFF112233);
    picture.set(2, 0, 0x0000FF01); // one step from the key
    picture.set(3, 1, 0x8000FF00); // the key colour with another alpha: still left out
    const auto rects = allRects(regionExcludingColor(picture.view(), 0x00FF00));
    const std::vector<RegionRect> expected = { { 1, 0, 3, 1 } };
    EXPECT_EQ(rects, expected);
    EXPECT_EQ(pixelColor(picture.view(), 1, 0), 0x112233u);
    EXPECT_EQ(pixelColor(picture.view(), 4, 0), 0u);
}

} // namespace
} // namespace vexa
