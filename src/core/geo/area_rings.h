#pragma once

#include <QString>
#include <vector>

namespace ts {

// A point of a drawn area in degrees, as KML writes it: longitude first.
struct GeoPoint {
    double lon = 0;
    double lat = 0;
    bool operator==(const GeoPoint&) const = default;
};

// One boundary of a KML polygon: its points (the closing repetition of the first may be there or
// not), whether it is an inner boundary (a hole) and the placemark it came from, for messages.
struct AreaRing {
    QString placemark;
    bool hole = false;
    std::vector<GeoPoint> points;
    bool operator==(const AreaRing&) const = default;
};

// The drawn area of polygon mode: the union of every polygon's outer boundary minus its holes.
using AreaRings = std::vector<AreaRing>;

}  // namespace ts
