#include "core/geo/tile_math.h"

#include <gtest/gtest.h>

#include "qt_print.h"

namespace ts {

void PrintTo(const Tile& t, std::ostream* os) { *os << t.zoom << "/" << t.x << "/" << t.y; }

namespace {

TEST(TileFromLatLon, FindsTheTileHoldingThePoint) {
    const struct {
        double lat, lon;
        std::int16_t zoom;
        std::int32_t x, y;
    } cases[] = {
        {48.2, 11.5, 15, 17430, 11363},
        {48.1, 11.6, 15, 17439, 11377},
        {0, 0, 15, 16384, 16384},
        {48.2, 11.5, 16, 34861, 22726},
        {48.2, 11.5, 13, 4357, 2840},
        {85.06, 0, 15, 16384, -10},       // north of the tiled square: no clamping
        {0, 180, 15, 32768, 16384},       // the east edge belongs to the next column
        {0, -180.000001, 15, -1, 16384},  // just west of the square
        {-33.9, 151.2, 15, 30146, 19667},
        // Far outside the square the columns go on as the formula gives them.
        {0, 2700, 15, 262144, 16384},
        {0, 3000, 15, 289450, 16384},
        {0, -3000, 15, -256683, 16384},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tilefromlatlon(c.lat, c.lon, c.zoom), (Tile{c.zoom, c.x, c.y})) << c.lat << "," << c.lon;
    }
}

TEST(TileFromLatLon, ClampsOnlyWhatNoTileNumberCanHold) {
    // The poles' rows are infinite: they lie eight world heights out, beyond any finite latitude.
    EXPECT_EQ(tilefromlatlon(90, 11.5, 15), (Tile{15, 17430, -8 * 32768}));
    EXPECT_EQ(tilefromlatlon(-90, 11.5, 15).y, 8 * 32768);
    EXPECT_EQ(tilefromlatlon(89.9, 11.5, 15).y, -20352);  // finite rows stay as the formula gives them
    // Numbers too large for the tile arithmetic of a run stop at 2^28, either way.
    EXPECT_EQ(tilefromlatlon(0, 1e12, 15).x, 1 << 28);
    EXPECT_EQ(tilefromlatlon(0, -1e300, 15).x, -(1 << 28));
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
        const LatLon corner = latlonfromtile(Tile{c.zoom, c.x, c.y});
        EXPECT_DOUBLE_EQ(corner.lon, c.lon);
        EXPECT_NEAR(corner.lat, c.lat, 5e-11);
    }
}

TEST(LatLonFromTile, UsesTheFifteenDigitPi) {
    const LatLon corner = latlonfromtile(Tile{15, 16384, 16384});
    // With the full-precision pi the equator would come out as 0 exactly.
    EXPECT_NE(corner.lat, 0.0);
    EXPECT_NEAR(corner.lat, 9e-14, 5e-14);
}

TEST(LatLonFromTile, CornerConvertedBackCanFallIntoTheRowAbove) {
    const LatLon corner = latlonfromtile(Tile{15, 17430, 11363});
    EXPECT_EQ(tilefromlatlon(corner.lat, corner.lon, 15), (Tile{15, 17430, 11362}));
}

TEST(Quadkey, FollowsTheHalvingStepsInsideAndOutsideTheSquare) {
    const struct {
        Tile tile;
        QString key;
    } cases[] = {
        {{3, 3, 5}, "213"},
        {{15, 17430, 11363}, "120230002210132"},
        {{1, 0, 0}, "0"},
        {{1, 1, 1}, "3"},
        {{3, 7, 7}, "333"},
        // Outside the square each step keeps to the quarter nearest to the tile.
        {{3, -1, 0}, "000"},
        {{3, -1, 2}, "020"},
        {{3, -1, 5}, "202"},
        {{3, 8, 0}, "111"},
        {{3, 9, 8}, "333"},
        {{3, 2, -3}, "010"},
        {{13, 8192, -2}, "1111111111111"},
    };
    for (const auto& c : cases) EXPECT_EQ(quadkey(c.tile), c.key) << testing::PrintToString(c.tile);
}

TEST(Tile, KnowsItsParentItsQuarterAndItsChildren) {
    const struct {
        Tile tile, parent;
        Quarter quarter;
    } cases[] = {
        {{15, 17424, 11360}, {14, 8712, 5680}, Quarter::topLeft},
        {{15, 17427, 11360}, {14, 8713, 5680}, Quarter::topRight},
        {{15, 17426, 11363}, {14, 8713, 5681}, Quarter::bottomLeft},
        {{15, 17429, 11365}, {14, 8714, 5682}, Quarter::bottomRight},
        {{16, 34849, 22720}, {15, 17424, 11360}, Quarter::topRight},
        // Outside the square the halves round down too: column -1 lies in parent column -1.
        {{13, -1, -3}, {12, -1, -2}, Quarter::bottomRight},
        {{13, -2, 0}, {12, -1, 0}, Quarter::topLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tile));
        EXPECT_EQ(c.tile.parent(), c.parent);
        EXPECT_EQ(c.tile.quarter(), c.quarter);
        // The tile is its parent's child in the place its quarter names.
        EXPECT_EQ(c.parent.children()[int(c.quarter)], c.tile);
        for (const Tile& child : c.tile.children()) EXPECT_EQ(child.parent(), c.tile);
    }
}

}  // namespace
}  // namespace ts
