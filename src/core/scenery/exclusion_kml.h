#pragma once

#include <QString>

#include "core/app/paths.h"
#include "core/geo/area_rings.h"
#include "core/geo/tile_steps.h"

namespace ts {

// Writes the exclusion file <scenename>_Exc.kml in the program directory: the rectangle of the
// snapped area widened by the border frames (all but the edge ring), five times, one placemark
// per exclusion class, moved north or south as the blocks are by `deltaLatPixel`. Failures are
// thrown as BuildFailure.
void exclusionkml(const Paths& paths, const QString& scenename, const TileArea& area, int border,
                  int deltaLatPixel = 0);

// The same file for a polygon run: every polygon of the area, its outer ring and its holes, in
// each of the five placemarks' classes (one placemark per polygon and class).
void exclusionkml(const Paths& paths, const QString& scenename, const AreaRings& rings, int deltaLatPixel = 0);

}  // namespace ts
