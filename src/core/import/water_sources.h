#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/app/water_set.h"
#include "core/geo/geo_box.h"

namespace ts {

// The water of a run read from its water files: a KML file (every polygon in it), GeoJSON
// (.geojson or .json: Polygon and MultiPolygon features) or an OpenStreetMap extract (.osm,
// .osm.pbf; see osm_water.h). Only polygons that reach `box` are kept. `problem` names the file
// and what is wrong (the line, placemark, feature, way or relation): an unreadable file, one that
// is no water file, a malformed one, a ring that crosses itself. `notices` say once per file what
// the run should know: that it holds no water within the area, or that an extract left features
// incomplete.
struct WaterLoad {
    WaterSet water;
    std::optional<QString> problem;
    QStringList notices;
};

WaterLoad loadWater(const QStringList& files, const GeoBox& box);

// What tells a water file's versions apart without reading it: its size and time of change.
QStringList waterStamps(const QStringList& files);

}  // namespace ts
