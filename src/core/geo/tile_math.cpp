#include "geo/tile_math.h"

#include <cmath>

#include "tiles/services.h"

namespace ts {

void tilefromlatlon(JobState& state, double latitude, double longitude, std::int16_t zoom) {
    const double n = std::ldexp(1.0, zoom);
    state.calcx = static_cast<std::int32_t>(std::floor((longitude + 180) * (n / 360)));
    const double phi = latitude * 2 * pi15 / 360;
    const double s = std::sin(phi);
    state.calcy = static_cast<std::int32_t>(std::floor((1 - std::log((1 + s) / (1 - s)) / 2 / pi15) * (n / 2)));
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
