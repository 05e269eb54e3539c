#pragma once

#include <QString>
#include <vector>

#include "core/geo/area_rings.h"

namespace ts {

// The text of a KML `coordinates` element for a ring: "lon,lat,0" tuples separated by blanks, in
// the shortest text that reads back as the same numbers, closed by repeating the first point.
QString kmlRingText(const std::vector<GeoPoint>& points);

}  // namespace ts
