#include <gtest/gtest.h>

#include <cmath>

#include "core/geo/map_view.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_math.h"
#include "core/import/picked_area.h"
#include "qt_print.h"

namespace ts {
namespace {

MapView viewAt(int zoom, double x, double y) {
    MapView view;
    view.zoom = zoom;
    view.centre = {x, y};
    view.width = 800;
    view.height = 600;
    return view;
}

TEST(MapView, ScreenAndWorldAndDegreesAgree) {
    const MapView view = viewAt(12, 2176.3 * 256, 1420.7 * 256);
    for (const auto& [sx, sy] : std::vector<std::pair<double, double>>{{0, 0}, {400, 300}, {799, 17}, {123.5, 599}}) {
        const GeoPoint g = view.geoOf(sx, sy);
        const PixelPoint back = view.screenOf(g);
        EXPECT_NEAR(back.x, sx, 1e-6);
        EXPECT_NEAR(back.y, sy, 1e-6);
    }
    // The middle of the world at zoom 2 is 0, 0; its north-west corner the tile arithmetic's.
    const MapView world = viewAt(2, 512, 512);
    EXPECT_NEAR(world.geoOf(400, 300).lon, 0, 1e-12);
    EXPECT_NEAR(world.geoOf(400, 300).lat, 0, 1e-12);
    const LatLon corner = latlonfromtile({12, 2000, 1300});
    const PixelPoint at = view.screenOf(GeoPoint{corner.lon, corner.lat});
    EXPECT_NEAR(at.x, 2000 * 256 - view.centre.x + 400, 1e-6);
    EXPECT_NEAR(at.y, 1300 * 256 - view.centre.y + 300, 1e-6);
}

TEST(MapView, ZoomKeepsThePointUnderTheMouseAndStaysWithinItsRange) {
    MapView view = viewAt(10, 300000, 200000);
    const GeoPoint before = view.geoOf(123, 456);
    view.zoomAt(13, 123, 456);
    EXPECT_EQ(view.zoom, 13);
    EXPECT_NEAR(view.geoOf(123, 456).lon, before.lon, 1e-9);
    EXPECT_NEAR(view.geoOf(123, 456).lat, before.lat, 1e-9);
    view.zoomAt(25, 0, 0, 2, 16);
    EXPECT_EQ(view.zoom, 16);
    view.zoomAt(-3, 0, 0, 2, 16);
    EXPECT_EQ(view.zoom, 2);
    // At zoom 2 the world is taller than the view by 424 pixels: the centre stays within them.
    EXPECT_GE(view.centre.y, 300);
    EXPECT_LE(view.centre.y, 724);
}

TEST(MapView, TilesOfTheViewNearestFirstRepeatingEastAndWest) {
    // Centred on the antimeridian at zoom 2: columns -2..1 as drawn, rows 0..3 within the world.
    MapView view = viewAt(2, 0, 512);
    const std::vector<Tile> tiles = view.tiles();
    ASSERT_EQ(tiles.size(), 4u * 4u);  // 800 wide: 4 columns; 600 of 1024 tall: rows 0..3
    const double d0 = std::hypot((tiles.front().x + 0.5) * 256, (tiles.front().y + 0.5) * 256 - 512);
    const double dn = std::hypot((tiles.back().x + 0.5) * 256, (tiles.back().y + 0.5) * 256 - 512);
    EXPECT_LE(d0, dn);
    EXPECT_EQ(wrapped({2, -1, 1}), (Tile{2, 3, 1}));
    EXPECT_EQ(wrapped({2, 5, 1}), (Tile{2, 1, 1}));
    EXPECT_DOUBLE_EQ(wrappedLongitude(190), -170);
    EXPECT_DOUBLE_EQ(wrappedLongitude(-540), -180);
    // A view of an area: the finest zoom at which it fits, on its middle.
    const MapView on = viewOn(11.4, 48.2, 11.5, 48.1, 800, 600);
    EXPECT_EQ(on.zoom, 12);
    EXPECT_NEAR(on.geoOf(400, 300).lon, 11.45, 1e-9);
}

std::vector<GeoPoint> ring(std::initializer_list<GeoPoint> points) { return points; }

TEST(PickedArea, BadRingsAreRefusedWithTheirReason) {
    const struct {
        const char* what;
        std::vector<GeoPoint> drawn;
        QString refusal;
    } cases[] = {
        {"nothing", {}, emptyAreaText},
        {"two corners", ring({{11, 48}, {11.1, 48}}), emptyAreaText},
        {"three corners on one line", ring({{11, 48}, {11.1, 48}, {11.2, 48}}), emptyAreaText},
        {"a bow tie", ring({{11, 48}, {11.1, 48.1}, {11.1, 48}, {11, 48.1}}),
         "Refused: a boundary crosses or touches itself."},
        {"across 180 drawn on", ring({{179, 10}, {181, 10}, {180, 12}}), antimeridianText},
        {"across -180 drawn on", ring({{-179, 10}, {-181, 10}, {-180, 12}}), antimeridianText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PickedArea picked = pickedArea(c.drawn);
        EXPECT_EQ(picked.refusal.value_or("taken"), c.refusal);
        EXPECT_TRUE(picked.rings.empty());
    }
}

TEST(PickedArea, ARingDrawnOnAnotherCopyOfTheWorldComesBackToTheFirst) {
    const PickedArea picked = pickedArea(ring({{371, 48}, {371.1, 48}, {371.1, 48.1}, {371, 48}}));
    ASSERT_FALSE(picked.refusal) << picked.refusal->toStdString();
    ASSERT_EQ(picked.rings.size(), 1u);
    ASSERT_EQ(picked.rings[0].points.size(), 3u);  // the closing repetition goes
    EXPECT_NEAR(picked.rings[0].points[1].lon, 11.1, 1e-9);
}

TEST(PickedTiles, TheCountIsTheWindowsOneInEitherMode) {
    // A thin sliver from north-west to south-east: the blocks off its diagonal hold none of it.
    const AreaRings rings = pickedArea(ring({{11.40, 48.22}, {11.60, 48.10}, {11.58, 48.10}})).rings;
    ASSERT_EQ(rings.size(), 1u);
    // Box mode: the corner fields' box, rounded to four decimals, with its border rings.
    for (int border : {0, 2}) {
        for (bool high : {false, true}) {
            const PickedTiles box = pickedTiles(rings, {false, high, border, 128});
            const TileArea area = tilearea(Corners{11.40, 48.22, 11.60, 48.10});
            EXPECT_EQ(box.count, countSteps(downloadStrips(area, high, border)));
            EXPECT_TRUE(box.blocks.empty());
            EXPECT_TRUE(box.builds(0, 0));
        }
    }
    // Polygon mode: the polygon run's tiles; a block is built when it holds one.
    const PickedTiles polygon = pickedTiles(rings, {true, false, 0, 64});
    const PolygonRun run = polygonrun(rings, false, 64);
    EXPECT_EQ(polygon.count, run.tiles->count());
    const std::int32_t columns = polygon.blockColumns(), rows = (polygon.area.ymax - polygon.area.ymin + 1) / 8;
    ASSERT_EQ(polygon.blocks.size(), std::size_t(columns * rows));
    int built = 0;
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            bool holds = false;
            for (int i = 0; i < 64; ++i) {
                holds = holds ||
                        run.tiles->contains({15, polygon.area.xmin + 8 * c + i % 8, polygon.area.ymin + 8 * r + i / 8});
            }
            EXPECT_EQ(polygon.builds(c, r), holds);
            built += holds;
        }
    }
    EXPECT_GT(built, 0);
    EXPECT_LT(built, columns * rows);
    // A continent is too large for polygon mode, and counted nothing.
    const AreaRings huge = pickedArea(ring({{-20, 60}, {40, 60}, {40, 35}, {-20, 35}})).rings;
    EXPECT_TRUE(pickedTiles(huge, {true, false, 0, 128}).tooLarge);
    EXPECT_FALSE(pickedTiles(huge, {false, false, 0, 128}).tooLarge);
}

}  // namespace
}  // namespace ts
