#pragma once

#include <cstdint>

#include "core/geo/tile.h"

namespace ts {

// Where a square block of tiles lies: the north-west corner of its top-left tile, the edge of its
// bitmap in pixels and the size of one pixel (xdim positive, ydim negative: rows run south).
struct BlockGeometry {
    LatLon corner;
    int pixels = 0;
    double xdim = 0;
    double ydim = 0;
    bool operator==(const BlockGeometry&) const = default;
};

// Tiles per block edge at a zoom: 16 at zoom 16, 8 at zoom 15, 2 at zoom 14, 1 at zoom 13. The
// build lays its blocks this wide; the overview draws their grid.
int blockTiles(std::int16_t zoom);

// The block whose top-left tile is (x, y) at zoom, `tiles` tiles a side, as a bitmap of `pixels`
// pixels a side.
BlockGeometry blockGeometry(std::int16_t zoom, std::int32_t x, std::int32_t y, int tiles, int pixels);

// The latitude shift (DELTA_LAT_PIXEL) of such a block in degrees: `pixels` pixels of the main
// area's bitmaps (zoom-16 pixels, in either quality mode) at the block's own latitude, so that every
// block of a scenery, at every zoom, moves the same ground distance. Negative: southward.
double latitudeShift(int pixels, const BlockGeometry& block, std::int16_t zoom, int tiles);

// The shift of the zoom-15 block that holds the point, for a line drawn with the blocks (the
// exclusion file of a polygon run).
double latitudeShiftAt(int pixels, double lat, double lon);

}  // namespace ts
