#include "core/geo/tile_math.h"

#include <gtest/gtest.h>

#include "core/tiles/services.h"
#include "qt_print.h"

namespace ts {
namespace {

TEST(TileFromLatLon, FindsTheTileHoldingThePoint) {
    const struct {
        double lat, lon;
        std::int16_t zoom;
        std::int32_t x, y;
    } cases[] = {
        {48.2, 11.5, 15, 17430, 11363},   {48.1, 11.6, 15, 17439, 11377},
        {0, 0, 15, 16384, 16384},         {48.2, 11.5, 16, 34861, 22726},
        {48.2, 11.5, 13, 4357, 2840},     {85.06, 0, 15, 16384, -10},  // north of the tiled square: no clamping
        {0, 180, 15, 32768, 16384},                                    // the east edge belongs to the next column
        {0, -180.000001, 15, -1, 16384},                               // just west of the square
        {-33.9, 151.2, 15, 30146, 19667},
    };
    for (const auto& c : cases) {
        JobState state;
        tilefromlatlon(state, c.lat, c.lon, c.zoom);
        EXPECT_EQ(state.calcx, c.x) << c.lat << "," << c.lon;
        EXPECT_EQ(state.calcy, c.y) << c.lat << "," << c.lon;
    }
}

TEST(TileFromLatLon, ThePolesGiveTheOutermostRowsInsteadOfUndefinedValues) {
    JobState state;
    tilefromlatlon(state, 90, 11.5, 15);
    EXPECT_EQ(state.calcy, -8 * 32768);
    EXPECT_EQ(state.calcx, 17430);
    tilefromlatlon(state, -90, 11.5, 15);
    EXPECT_EQ(state.calcy, 8 * 32768);
    tilefromlatlon(state, 89.9, 11.5, 15);  // finite rows stay as the formula gives them
    EXPECT_GT(state.calcy, -8 * 32768);
    EXPECT_EQ(state.calcy, -20352);
}

TEST(LatLonFromTile, GivesTheNorthWestCorner) {
    const struct {
        std::int32_t x, y;
        std::int16_t zoom;
        double lon, lat;
    } cases[] = {
        {17424, 11360, 15, 11.42578125, 48.2246726496},
        {8712, 5680, 14, 11.42578125, 48.2246726496},
        {0, 0, 15, -180, 85.0511287798},
    };
    for (const auto& c : cases) {
        JobState state;
        latlonfromtile(state, c.x, c.y, c.zoom);
        EXPECT_DOUBLE_EQ(state.lon, c.lon);
        EXPECT_NEAR(state.lat, c.lat, 5e-11);
    }
}

TEST(LatLonFromTile, UsesTheFifteenDigitPi) {
    JobState state;
    latlonfromtile(state, 16384, 16384, 15);
    // With the full-precision pi the equator would come out as 0 exactly.
    EXPECT_NE(state.lat, 0.0);
    EXPECT_NEAR(state.lat, 9e-14, 5e-14);
}

TEST(LatLonFromTile, CornerConvertedBackCanFallIntoTheRowAbove) {
    JobState state;
    latlonfromtile(state, 17430, 11363, 15);
    tilefromlatlon(state, state.lat, state.lon, 15);
    EXPECT_EQ(state.calcx, 17430);
    EXPECT_EQ(state.calcy, 11362);
}

TEST(Quadkey, BuildsTheVirtualEarthKey) {
    EXPECT_EQ(quadtreeKey(3, 5, 3), "213");
    EXPECT_EQ(quadtreeKey(17430, 11363, 15), "120230002210132");
    EXPECT_EQ(quadtreeKey(0, 0, 1), "0");
    EXPECT_EQ(quadtreeKey(1, 1, 1), "3");
}

TEST(Quadkey, IsBuiltOnlyForTheVirtualEarthService) {
    JobState state;
    state.quadkey = "kept";
    for (const QString& service : {googleId, heroldId, goYellowId, virtualEarthId.toUpper()}) {
        state.service = service;
        quadkey(state, 3, 5, 3);
        EXPECT_EQ(state.quadkey, "kept") << service.toStdString();
    }
    state.service = virtualEarthId;
    quadkey(state, 3, 5, 3);
    EXPECT_EQ(state.quadkey, "213");
}

}  // namespace
}  // namespace ts
