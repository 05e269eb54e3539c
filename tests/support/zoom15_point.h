#pragma once

#include <cmath>

#include "core/geo/area_rings.h"
#include "core/geo/tile_math.h"

namespace ts::test {

// The point at pixel (x, y) of zoom 15, so that test shapes can be drawn in pixels.
inline GeoPoint geoOf(double x, double y) {
    const double size = std::ldexp(256.0, 15);
    const double t = 1 - 2 * y / size;
    return {x / size * 360 - 180, (2 * std::atan(std::exp(pi15 * t)) - pi15 / 2) * (180 / pi15)};
}

}  // namespace ts::test
