#include "core/geo/area_tiles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/geo/feather_fade.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_math.h"
#include "core/shell/run_inputs.h"
#include "qt_print.h"
#include "recording_host.h"
#include "zoom15_point.h"

namespace ts {
namespace {

using test::geoOf;

AreaRing ring(std::initializer_list<std::pair<double, double>> pixels, bool hole = false) {
    AreaRing r{"A", hole, {}};
    for (auto [x, y] : pixels) r.points.push_back(geoOf(x, y));
    return r;
}

// Block (17424, 11360) at zoom 15 starts at pixel (B, C).
constexpr double B = 17424 * 256.0, C = 11360 * 256.0;

AreaRings lShape() {
    return {ring({{B + 100, C + 100},
                  {B + 2000, C + 100},
                  {B + 2000, C + 1500},
                  {B + 5000, C + 1500},
                  {B + 5000, C + 4000},
                  {B + 100, C + 4000}})};
}
AreaRings withHole() {
    return {ring({{B, C}, {B + 4096, C}, {B + 4096, C + 4096}, {B, C + 4096}}),
            ring({{B + 1000, C + 1000}, {B + 3000, C + 1000}, {B + 3000, C + 3000}, {B + 1000, C + 3000}}, true)};
}
AreaRings concave() {
    return {ring(
        {{B + 100, C + 100}, {B + 4000, C + 100}, {B + 2100, C + 1000}, {B + 4000, C + 3900}, {B + 100, C + 3900}})};
}
// A ring whose corner touches the corner of block (17432, 11368) and nothing more of it.
AreaRings touchingCorner() {
    return {ring({{B + 10, C + 10}, {B + 2048, C + 10}, {B + 2048, C + 2048}, {B + 10, C + 2048}})};
}

TEST(AreaTiles, HoldExactlyTheTilesWithinTheFeatherOfTheArea) {
    const struct {
        const char* what;
        AreaRings rings;
    } shapes[] = {{"L", lShape()}, {"hole", withHole()}, {"concave", concave()}, {"corner", touchingCorner()}};
    for (const auto& s : shapes) {
        for (bool highQuality : {false, true}) {
            for (int feather : {0, 128, 700}) {
                SCOPED_TRACE(testing::Message() << s.what << " high quality " << highQuality << " feather " << feather);
                const PolygonRun run = polygonrun(s.rings, highQuality, feather);
                const AreaTiles& tiles = *run.tiles;
                // The definition, tile by tile, against the run's set.
                std::int64_t count = 0;
                const TileStrip strip = mainAreaStrip(run.area, highQuality);
                for (std::int32_t y = strip.rows.first; y <= strip.rows.last; ++y) {
                    for (std::int32_t x = strip.cols.first; x <= strip.cols.last; ++x) {
                        // A tile that only touches the area is not part of it.
                        const PixelRect square{x * 256.0 + 1e-6, y * 256.0 + 1e-6, (x + 1) * 256.0 - 1e-6,
                                               (y + 1) * 256.0 - 1e-6};
                        const double distance = tiles.shape().distance(square);
                        // ... unless its block lies so far away that its mask is black.
                        const std::int32_t n = highQuality ? 16 : 8;
                        const std::int32_t bx = x - (x - strip.cols.first) % n, by = y - (y - strip.rows.first) % n;
                        const PixelRect block{bx * 256.0, by * 256.0, (bx + n) * 256.0, (by + n) * 256.0};
                        const double away = tiles.shape().distance(block);
                        const bool blank = feather > 0 ? away >= featherReach(feather) : away > 0;
                        const bool near = (distance <= 0 || distance < feather) && !blank;
                        count += near;
                        ASSERT_EQ(tiles.contains({strip.zoom, x, y}), near) << x << "," << y;
                    }
                }
                EXPECT_EQ(tiles.count(), count);
                EXPECT_LE(count, strip.size());
            }
        }
    }
}

// A block whose nearest tile lies within the feather but beyond the last grey of the fade would get
// a black mask: none of its tiles is fetched or built. One a little nearer shows and stays.
TEST(AreaTiles, ABlockTheFadeDoesNotReachHoldsNoTiles) {
    EXPECT_NEAR(featherReach(128), 124.7, 0.1);
    EXPECT_EQ(featherFade(featherReach(128), 128), 0);
    EXPECT_EQ(featherFade(featherReach(128) - 0.01, 128), 1);
    const struct {
        double gap;  // from the area's east edge to block 17432
        bool kept;
    } cases[] = {{126, false}, {127.6, false}, {124, true}, {60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        const double east = B + 2048 - c.gap;
        const AreaRings rings{ring({{B + 100, C + 100}, {east, C + 100}, {east, C + 1900}, {B + 100, C + 1900}})};
        const PolygonRun run = polygonrun(rings, false, 128);
        int inBlock = 0;
        for (std::int32_t y = 11360; y < 11368; ++y) {
            for (std::int32_t x = 17432; x < 17440; ++x) inBlock += run.tiles->contains({15, x, y});
        }
        EXPECT_EQ(inBlock > 0, c.kept) << inBlock;
    }
}

TEST(AreaTiles, TheRunCoversTheFeatheredAreaInWholeBlocks) {
    // The L reaches 5000 pixels east (into the third block) and its corner square touches block
    // 17432 only at a corner.
    const auto bounds = [](const TileArea& a) { return std::vector<std::int32_t>{a.xmin, a.xmax, a.ymin, a.ymax}; };
    EXPECT_EQ(bounds(polygonrun(lShape(), false, 0).area), (std::vector<std::int32_t>{17424, 17447, 11360, 11375}));
    EXPECT_EQ(bounds(polygonrun(lShape(), false, 128).area), (std::vector<std::int32_t>{17416, 17447, 11352, 11383}));
    // Without a feather the tiles and blocks that the ring touches at their edges stay out.
    const PolygonRun corner = polygonrun(touchingCorner(), false, 0);
    EXPECT_EQ(bounds(corner.area), (std::vector<std::int32_t>{17424, 17431, 11360, 11367}));
    EXPECT_EQ(corner.tiles->count(), 64);
    const PolygonRun feathered = polygonrun(touchingCorner(), false, 128);
    EXPECT_EQ(bounds(feathered.area), (std::vector<std::int32_t>{17416, 17439, 11352, 11375}));
    EXPECT_TRUE(feathered.tiles->contains({15, 17432, 11368}));  // diagonally beyond the corner
    EXPECT_FALSE(feathered.tiles->contains({15, 17433, 11368}));
    EXPECT_EQ(feathered.tiles->count(), 10 * 10);
}

TEST(AreaTiles, ThePolygonCountsOnlyWhileTheCornersAreTheImportsAndTheModeIsOn) {
    test::RecordingHost host;
    JobState state;
    state.area = lShape();
    state.areacorners = {"11.43", "48.22", "11.45", "48.2"};
    host.texts[Field::Text1] = "11.43";
    host.texts[Field::Text2] = "48.22";
    host.texts[Field::Text3] = "11.45";
    host.texts[Field::Text4] = "48.2";
    counttiles(state, host);
    const std::int32_t box = state.tilesleft;

    state.polygonmode = true;
    state.border = 2;  // ignored
    counttiles(state, host);
    EXPECT_EQ(state.tilesleft, polygonrun(state.area, false, 128).tiles->count());
    EXPECT_NE(state.tilesleft, box);
    EXPECT_EQ(runinputs(state, host)->area.xmin, 17416);

    host.texts[Field::Text3] = "11.46";  // edited by hand: the box of the fields
    counttiles(state, host);
    EXPECT_EQ(runinputs(state, host)->area.xmin, tilearea(*readcorners(host)).xmin);
    state.border = 0;
    counttiles(state, host);
    EXPECT_EQ(state.tilesleft, countSteps(downloadStrips(tilearea(*readcorners(host)), false, 0)));
}

}  // namespace
}  // namespace ts
