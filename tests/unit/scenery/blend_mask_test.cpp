#include "core/scenery/blend_mask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/geo/tile_math.h"
#include "zoom15_point.h"

namespace ts {
namespace {

using test::geoOf;

constexpr double B = 17424 * 256.0, C = 11360 * 256.0;

AreaRing square(double l, double t, double r, double b, bool hole = false) {
    return {"A", hole, {geoOf(B + l, C + t), geoOf(B + r, C + t), geoOf(B + r, C + b), geoOf(B + l, C + b)}};
}

int expectedFade(double distance, int feather) {
    if (distance >= feather) return 0;
    const double t = distance / feather;
    return static_cast<int>(std::lround(255 * (1 - t * t * (3 - 2 * t))));
}

TEST(BlendMask, WhiteInsideFadingBySmoothstepOfTheDistanceBlackBeyond) {
    // The area covers the block's west half, with a hole; the mask has one pixel per pixel.
    const AreaShape shape({square(-500, -500, 1024, 2600), square(200, 900, 400, 1100, true)}, 15);
    const QImage mask = blendMask(shape, 128, {B, C, B + 2048, C + 2048}, 2048);
    ASSERT_EQ(mask.format(), QImage::Format_Grayscale8);
    const auto at = [&](int x, int y) { return qGray(mask.pixel(x, y)); };
    const struct {
        int x, y;
        int value;
    } cases[] = {
        {100, 100, 255},                            // inside
        {1023, 500, 255},                           // the last column inside
        {1024 + 31, 500, expectedFade(31.5, 128)},  // pixel centres lie half a pixel on
        {1024 + 63, 500, expectedFade(63.5, 128)},
        {1024 + 100, 500, expectedFade(100.5, 128)},
        {1024 + 127, 500, expectedFade(127.5, 128)},
        {1024 + 128, 500, 0},
        {2000, 500, 0},
        {300, 1000, expectedFade(99.5, 128)},  // the hole's middle, 99.5 from its edges
        {201, 1000, expectedFade(1.5, 128)},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.value) << c.x << "," << c.y;
    EXPECT_GT(expectedFade(31.5, 128), expectedFade(63.5, 128));
    EXPECT_FALSE(wholeWhite(mask));

    // A hard edge without a feather; a block wholly inside needs no mask.
    const QImage hard = blendMask(shape, 0, {B, C, B + 2048, C + 2048}, 2048);
    EXPECT_EQ(qGray(hard.pixel(1023, 10)), 255);
    EXPECT_EQ(qGray(hard.pixel(1024, 10)), 0);
    EXPECT_TRUE(wholeWhite(blendMask(shape, 128, {B - 400, C - 400, B - 300, C - 300}, 64)));
}

}  // namespace
}  // namespace ts
