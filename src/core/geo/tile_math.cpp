#include "core/geo/tile_math.h"

#include <algorithm>
#include <cmath>

namespace ts {

namespace {

// The largest column or row a tile number may take: doubled for zoom 16 and widened by the border
// rings, the numbers of a run stay within int32.
constexpr double farthestTile = 1 << 28;

// floor() stored as an int32. Only what has no such value is clamped: the poles, whose rows are
// infinite, lie eight world heights out (beyond any finite latitude, which stays within about six),
// and a number too large for the tile arithmetic stops at farthestTile.
std::int32_t floorToInt32(double value, double n) {
    const double floored = std::floor(value);
    if (std::isnan(floored)) return 0;
    if (std::isinf(floored)) return static_cast<std::int32_t>(floored < 0 ? -8 * n : 8 * n);
    return static_cast<std::int32_t>(std::clamp(floored, -farthestTile, farthestTile));
}

}  // namespace

Tile tilefromlatlon(double latitude, double longitude, std::int16_t zoom) {
    const double n = std::ldexp(1.0, zoom);
    const std::int32_t x = floorToInt32((longitude + 180) * (n / 360), n);
    const double phi = latitude * 2 * pi15 / 360;
    const double s = std::sin(phi);
    const std::int32_t y = floorToInt32((1 - std::log((1 + s) / (1 - s)) / 2 / pi15) * (n / 2), n);
    return {zoom, x, y};
}

LatLon latlonfromtile(const Tile& tile) {
    const double n = std::ldexp(1.0, tile.zoom);
    const double t = 1 + tile.y * (-2 / n);
    return {(2 * std::atan(std::exp(pi15 * t)) - pi15 / 2) * (180 / pi15), tile.x * (360 / n) - 180};
}

QString quadkey(const Tile& tile) {
    QString key;
    key.reserve(tile.zoom);
    // The square is halved zoom times; each step appends the quarter that holds the tile.
    std::int64_t half = std::int64_t{1} << tile.zoom;
    std::int64_t ox = 0;
    std::int64_t oy = 0;
    while (half > 1) {
        half /= 2;
        const bool east = tile.x >= ox + half;
        const bool south = tile.y >= oy + half;
        if (east) ox += half;
        if (south) oy += half;
        key += QChar(u'0' + 2 * int(south) + int(east));
    }
    return key;
}

void latlonfromtile(JobState& state, std::int32_t x, std::int32_t y, std::int16_t zoom) {
    const LatLon corner = latlonfromtile(Tile{zoom, x, y});
    state.lon = corner.lon;
    state.lat = corner.lat;
}

}  // namespace ts
