// The land/water mask of a block: water black, land white, the shore fading over the feather on
// the land side, islands white, and two neighbouring blocks agreeing where they meet.
#include "core/scenery/water_mask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zoom15_point.h"

namespace ts {
namespace {

using test::geoOf;

constexpr double B = 17424 * 256.0, C = 11360 * 256.0;

AreaRing square(double l, double t, double r, double b, bool hole = false) {
    return {"Lake", hole, {geoOf(B + l, C + t), geoOf(B + r, C + t), geoOf(B + r, C + b), geoOf(B + l, C + b)}};
}

// The land share of a pixel whose centre lies `distance` pixels from the water, feather 4.
int land(double distance) {
    const double t = std::min(distance / 4, 1.0);
    return 255 - static_cast<int>(255 * (1 - t * t * (3 - 2 * t)) + 0.5);
}

TEST(WaterMask, WaterBlackIslandsAndLandWhiteTheShoreFadingOnTheLandSide) {
    // A lake with an island, the block's own pixels (2048 a side, one per pixel of zoom 15).
    const AreaShape water({square(200, 200, 1200, 1200), square(600, 600, 800, 800, true)}, 15);
    const QImage mask = waterMask(water, 4, {B, C, B + 2048, C + 2048}, 2048);
    ASSERT_EQ(mask.format(), QImage::Format_Grayscale8);
    const struct {
        const char* where;
        int x, y, value;
    } cases[] = {
        {"lake", 400, 400, 0},
        {"the lake's last pixel", 1199, 700, 0},
        {"island", 700, 700, 255},
        {"far land", 1800, 1800, 255},
        {"the shore's first pixel (centre 0.5 out)", 1200, 700, land(0.5)},
        {"below the shore's midpoint (1.5 out)", 1201, 700, land(1.5)},
        {"above it (2.5 out)", 1202, 700, land(2.5)},
        {"the feather's end", 1204, 700, 255},
        {"the island's shore (0.5 in from its edge)", 600, 700, land(0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(qGray(mask.pixel(c.x, c.y)), c.value);
    }
    // The midpoint of the shore, half grey, lies half the feather out from the water.
    EXPECT_LT(land(1.5), 128);
    EXPECT_GT(land(2.5), 128);
}

TEST(WaterMask, ARiverAcrossABlockEdgeMeetsItselfInBothBlocks) {
    // A river running east across the edge between block (17424, 11360) and its eastern neighbour,
    // its banks askew, at the bitmap's size (4096, two mask pixels a pixel of zoom 15).
    const AreaShape river(
        {{"River",
          false,
          {geoOf(B + 1000, C + 900), geoOf(B + 3000, C + 1000), geoOf(B + 3000, C + 1200), geoOf(B + 1000, C + 1150)}}},
        15);
    const QImage west = waterMask(river, 4, {B, C, B + 2048, C + 2048}, 4096);
    const QImage east = waterMask(river, 4, {B + 2048, C, B + 4096, C + 2048}, 4096);
    int water = 0;
    for (int y = 0; y < 4096; ++y) {
        const int w = qGray(west.pixel(4095, y)), e = qGray(east.pixel(0, y));
        // Neighbouring pixels half a pixel of zoom 15 apart: the banks move by a hair between them.
        EXPECT_NEAR(w, e, 8) << "row " << y;
        water += w == 0 ? 1 : 0;
    }
    EXPECT_GT(water, 400);  // the river is some 220 pixels of zoom 15 wide there
}

TEST(WaterMask, ReachesABlockOnlyWithinTheShoreWidth) {
    const AreaShape water({square(200, 200, 1200, 1200)}, 15);
    const struct {
        double left;
        bool reaches;
    } cases[] = {{0, true}, {1199, true}, {1203, true}, {1204, false}, {3000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(waterReaches(water, 4, {B + c.left, C, B + c.left + 2048, C + 2048}), c.reaches);
    }
    // The ground of a block in pixels of the main zoom: a zoom-13 block of a zoom-16 run.
    const PixelRect ground = blockGround(BuildBlock{13, 4356, 2840, 0, 0, false}, 16);
    EXPECT_EQ(ground.left, 4356 * 256.0 * 8);
    EXPECT_EQ(ground.right - ground.left, 256.0 * 8);
}

}  // namespace
}  // namespace ts
