#include "core/geo/block_geometry.h"

#include <cmath>

#include "core/geo/tile_math.h"

namespace ts {

int blockTiles(std::int16_t zoom) {
    switch (zoom) {
        case 16:
            return 16;
        case 15:
            return 8;
        case 14:
            return 2;
        default:
            return 1;
    }
}

BlockGeometry blockGeometry(std::int16_t zoom, std::int32_t x, std::int32_t y, int tiles, int pixels) {
    const LatLon corner = latlonfromtile(Tile{zoom, x, y});
    const LatLon opposite = latlonfromtile(Tile{zoom, x + tiles, y + tiles});
    return {corner, pixels, (opposite.lon - corner.lon) / pixels, (opposite.lat - corner.lat) / pixels};
}

double latitudeShift(int pixels, const BlockGeometry& block, std::int16_t zoom, int tiles) {
    // The block's pixels per zoom-16 pixel: exactly 1 for a main-area block, so its shift is
    // pixels * |ydim| as ever; a power of two for the others.
    const double scale = block.pixels / (256.0 * tiles * (1 << (16 - zoom)));
    return pixels * std::abs(block.ydim) * scale;
}

double latitudeShiftAt(int pixels, double lat, double lon) {
    const Tile tile = tilefromlatlon(lat, lon, 15);
    const std::int32_t y = tile.y >= 0 ? tile.y / 8 * 8 : -((-tile.y + 7) / 8) * 8;
    return latitudeShift(pixels, blockGeometry(15, tile.x, y, 8, 4096), 15, 8);
}

}  // namespace ts
