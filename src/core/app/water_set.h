#pragma once

#include <QString>
#include <QStringList>

#include "core/geo/area_rings.h"
#include "core/geo/geo_box.h"

namespace ts {

// The water polygons of a run (--water, maps.ini WATER=): what the water files hold within the
// run's ground `box`, each outer boundary followed by its islands. `fingerprint` changes whenever
// the kept polygons do; the block record keeps it, so a block compiles again when its water changes.
struct WaterSet {
    QStringList files;
    QStringList stamps;  // each file's size and time of change as read, so that an edit is read anew
    GeoBox box;
    AreaRings rings;
    QString fingerprint;
};

// The shore's width in pixels of the main zoom: maps.ini WATER_FEATHER and --water-feather.
inline constexpr int defaultWaterFeather = 4;
inline constexpr int maxWaterFeather = 64;

}  // namespace ts
