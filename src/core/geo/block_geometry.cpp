#include "core/geo/block_geometry.h"

#include <cmath>

#include "core/geo/tile_math.h"

namespace ts {

LonLat tileCorner(std::int32_t x, std::int32_t y, std::int16_t zoom) {
    const double n = std::ldexp(1.0, zoom);
    const double t = 1 + y * (-2 / n);
    return {x * (360 / n) - 180, (2 * std::atan(std::exp(pi15 * t)) - pi15 / 2) * (180 / pi15)};
}

BlockGeometry blockGeometry(std::int16_t zoom, std::int32_t x, std::int32_t y, int tiles, int pixels) {
    const LonLat corner = tileCorner(x, y, zoom);
    const LonLat opposite = tileCorner(x + tiles, y + tiles, zoom);
    return {corner, pixels, (opposite.lon - corner.lon) / pixels, (opposite.lat - corner.lat) / pixels};
}

}  // namespace ts
