#pragma once

#include <cstdint>

namespace ts {

// A point in degrees.
struct LonLat {
    double lon = 0;
    double lat = 0;
    bool operator==(const LonLat&) const = default;
};

// The north-west corner of tile (x, y) at zoom, by the same arithmetic as latlonfromtile.
LonLat tileCorner(std::int32_t x, std::int32_t y, std::int16_t zoom);

// Where a square block of tiles lies: the north-west corner of its top-left tile, the edge of its
// bitmap in pixels and the size of one pixel (xdim positive, ydim negative: rows run south).
struct BlockGeometry {
    LonLat corner;
    int pixels = 0;
    double xdim = 0;
    double ydim = 0;
    bool operator==(const BlockGeometry&) const = default;
};

// The block whose top-left tile is (x, y) at zoom, `tiles` tiles a side, as a bitmap of `pixels`
// pixels a side.
BlockGeometry blockGeometry(std::int16_t zoom, std::int32_t x, std::int32_t y, int tiles, int pixels);

}  // namespace ts
