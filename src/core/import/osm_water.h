#pragma once

#include <QString>
#include <optional>

#include "core/geo/area_rings.h"
#include "core/geo/geo_box.h"

namespace ts {

// The water areas of an OpenStreetMap extract (.osm XML or .osm.pbf), read with libosmium: closed
// ways and multipolygon relations tagged natural=water, waterway=riverbank, waterway=dock,
// landuse=reservoir or landuse=basin, each outer ring followed by its inner rings (islands), named
// "way N" or "relation N". Only polygons whose outer ring meets `box` are kept.
//
// The file is streamed three times (relations, ways, nodes), holding only the water features'
// node lists and the places of their nodes, never the file: memory grows with the water in the
// file, not with its size. A feature the extract cut (a way or node it lacks, a relation whose ways
// do not close) is left out and counted in `incomplete`. `problem` says why the file could not be
// read, with its line where the XML names one; `rings` is then empty.
struct OsmWater {
    AreaRings rings;
    std::int64_t incomplete = 0;
    std::optional<QString> problem;
};

OsmWater osmWater(const QString& path, const GeoBox& box);

// Whether a file name is that of an extract this reader takes: ".osm", ".osm.pbf" or ".pbf".
bool isOsmFile(const QString& path);

}  // namespace ts
