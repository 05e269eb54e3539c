#include "core/geo/tile_area.h"

#include <cmath>
#include <cstdint>

#include "core/geo/tile_math.h"

namespace ts {

TileArea tilearea(const Corners& corners) {
    const Tile topLeft = tilefromlatlon(corners.north, corners.west, 15);
    // Truncation towards zero, as the original integer division does.
    const std::int32_t xmin = topLeft.x / 8 * 8;
    const std::int32_t ymin = topLeft.y / 8 * 8;
    const Tile bottomRight = tilefromlatlon(corners.south, corners.east, 15);
    // The number of blocks is rounded, halves to even, not raised to whole blocks.
    const auto bx = static_cast<std::int32_t>(std::nearbyint((double(bottomRight.x) - xmin) / 8.0));
    const auto by = static_cast<std::int32_t>(std::nearbyint((double(bottomRight.y) - ymin) / 8.0));
    return {xmin, xmin + 8 * bx + 7, ymin, ymin + 8 * by + 7};
}

}  // namespace ts
