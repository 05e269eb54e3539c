#pragma once

#include <algorithm>
#include <limits>

#include "core/geo/area_rings.h"
#include "core/geo/tile_steps.h"

namespace ts {

// A box in degrees, both ends included; empty while west > east.
struct GeoBox {
    double west = std::numeric_limits<double>::max();
    double south = std::numeric_limits<double>::max();
    double east = std::numeric_limits<double>::lowest();
    double north = std::numeric_limits<double>::lowest();

    bool empty() const { return west > east || south > north; }
    void add(const GeoPoint& p) {
        west = std::min(west, p.lon);
        east = std::max(east, p.lon);
        south = std::min(south, p.lat);
        north = std::max(north, p.lat);
    }
    bool meets(const GeoBox& other) const {
        return !empty() && !other.empty() && west <= other.east && other.west <= east && south <= other.north &&
               other.south <= north;
    }
    bool operator==(const GeoBox&) const = default;
};

// The box of a ring's points.
GeoBox ringBox(const AreaRing& ring);

// The ground of a whole run in degrees: the main area and, with a border, the zoom-14 frame and
// the zoom-13 rings around it.
GeoBox runBox(const TileArea& area, bool highQuality, int border);

}  // namespace ts
