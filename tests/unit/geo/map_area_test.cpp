#include <gtest/gtest.h>

#include <cmath>

#include "core/geo/map_view.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_math.h"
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

}  // namespace
}  // namespace ts
