#include "core/geo/tile_math.h"

#include <algorithm>
#include <cmath>

#include "core/tiles/services.h"

namespace ts {

namespace {

// floor() stored as an int32. Towards the poles the row runs to infinity (about six world heights
// away at the last representable latitude); it saturates eight world heights out, so that the
// poles give a row far outside the tiled square instead of an undefined conversion.
std::int32_t floorToInt32(double value, double n) {
    const double floored = std::floor(value);
    if (std::isnan(floored)) return 0;
    return static_cast<std::int32_t>(std::clamp(floored, -8 * n, 8 * n));
}

}  // namespace

void tilefromlatlon(JobState& state, double latitude, double longitude, std::int16_t zoom) {
    const double n = std::ldexp(1.0, zoom);
    state.calcx = floorToInt32((longitude + 180) * (n / 360), n);
    const double phi = latitude * 2 * pi15 / 360;
    const double s = std::sin(phi);
    state.calcy = floorToInt32((1 - std::log((1 + s) / (1 - s)) / 2 / pi15) * (n / 2), n);
}

void latlonfromtile(JobState& state, std::int32_t x, std::int32_t y, std::int16_t zoom) {
    const double n = std::ldexp(1.0, zoom);
    state.lon = x * (360 / n) - 180;
    const double t = 1 + y * (-2 / n);
    state.lat = (2 * std::atan(std::exp(pi15 * t)) - pi15 / 2) * (180 / pi15);
}

QString quadtreeKey(std::int32_t x, std::int32_t y, std::int16_t zoom) {
    QString key;
    key.reserve(zoom);
    for (int level = zoom - 1; level >= 0; --level) {
        const int digit = 2 * ((y >> level) & 1) + ((x >> level) & 1);
        key += QChar('0' + digit);
    }
    return key;
}

void quadkey(JobState& state, std::int32_t x, std::int32_t y, std::int16_t zoom) {
    if (state.service != virtualEarthId) return;
    state.quadkey = quadtreeKey(x, y, zoom);
}

}  // namespace ts
