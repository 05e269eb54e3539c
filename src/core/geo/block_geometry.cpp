#include "core/geo/block_geometry.h"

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

}  // namespace ts
