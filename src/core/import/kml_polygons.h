#pragma once

#include <QString>
#include <optional>

#include "core/geo/area_rings.h"

namespace ts {

// Every Polygon of a KML file, across all placemarks and MultiGeometry: each outer boundary
// followed by its inner boundaries, named by their placemark ("placemark N" for one without a
// name, N counting from 1). `problem` says why the file could not be read as polygons (it is
// not well-formed XML, or a polygon's coordinates cannot be read), naming the placemark where
// there is one; `rings` is then empty.
struct KmlPolygons {
    AreaRings rings;
    std::optional<QString> problem;
};

KmlPolygons kmlPolygons(const QString& kml);

}  // namespace ts
