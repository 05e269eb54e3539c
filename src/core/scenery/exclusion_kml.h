#pragma once

#include <QString>

#include "core/app/paths.h"
#include "core/geo/tile_steps.h"

namespace ts {

// Writes the exclusion file <scenename>_Exc.kml in the program directory: the rectangle of the
// snapped area widened by the border frames (all but the edge ring), five times, one placemark
// per exclusion class. Failures are thrown as BuildFailure.
void exclusionkml(const Paths& paths, const QString& scenename, const TileArea& area, int border);

}  // namespace ts
