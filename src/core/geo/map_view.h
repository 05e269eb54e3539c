#pragma once

#include <vector>

#include "core/geo/area_polygon.h"
#include "core/geo/area_rings.h"
#include "core/geo/tile.h"

namespace ts {

// The zooms the map shows: from the whole world to the provider's finest, never finer than 18.
inline constexpr int mapMinZoom = 2;
inline constexpr int mapMaxZoom = 18;

// What the map window shows: a zoom, the point of the world at the middle of the view (in
// Web-Mercator pixels of that zoom) and the view's size in screen pixels. The world repeats east
// and west, so the centre's x may lie outside the first copy; y stays within the world. A plain
// value: the window keeps one and changes it as the user pans and zooms.
struct MapView {
    int zoom = mapMinZoom;
    PixelPoint centre{512, 512};
    int width = 0;
    int height = 0;

    static double worldSize(int zoom);

    PixelPoint worldOf(double sx, double sy) const;
    PixelPoint screenOf(PixelPoint world) const;
    // Longitude as drawn: east of 180 (or west of -180) on a neighbouring copy of the world.
    GeoPoint geoOf(double sx, double sy) const;
    PixelPoint screenOf(const GeoPoint& point) const;

    // Moves the picture by dx, dy screen pixels (a drag to the right shows what lies west).
    void pan(double dx, double dy);
    // Changes to `newZoom` (kept within lowest..highest) so that the point under sx, sy stays there.
    void zoomAt(int newZoom, double sx, double sy, int lowest = mapMinZoom, int highest = mapMaxZoom);
    // Keeps the centre's y so that the view shows no more beyond the world's north and south edges
    // than it must.
    void clampY();

    // The tiles the view covers, the one under the middle first and the others by their distance
    // to it; columns as drawn (see wrapped) and only rows within the world.
    std::vector<Tile> tiles() const;
};

// The tile of the world's first copy that a drawn column shows.
Tile wrapped(const Tile& tile);

// The longitude within -180..180 that a drawn one stands for.
double wrappedLongitude(double lon);

// A view of the given size on the box west..east, north..south: the finest zoom within
// lowest..highest at which it fits, centred on it.
MapView viewOn(double west, double north, double east, double south, int width, int height, int lowest = mapMinZoom,
               int highest = mapMaxZoom);

}  // namespace ts
