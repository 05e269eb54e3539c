#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/geo/area_rings.h"

namespace ts {

// Every Polygon and MultiPolygon of a GeoJSON text (a FeatureCollection, a Feature, a geometry or
// a GeometryCollection): each polygon's outer ring followed by its holes, named by their feature
// ("feature N", counting from 1, and its "name" property where it has one). Other geometries
// (points, lines) are passed over. `problem` says why the text could not be read (not JSON, with
// its line; a polygon whose coordinates are not rings of [longitude, latitude] positions, with
// its feature); `rings` is then empty.
struct GeoJsonPolygons {
    AreaRings rings;
    std::optional<QString> problem;
};

GeoJsonPolygons geojsonPolygons(const QByteArray& json);

}  // namespace ts
