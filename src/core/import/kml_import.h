#pragma once

#include <QString>
#include <optional>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/geo/area_rings.h"
#include "core/import/kml_coordinates.h"

namespace ts {

// The texts of a refused KML file, shown with the title "Error"; a second line names the file or
// the refused letter.
inline const QString invalidCoordinatesText = QStringLiteral("File don't contain valid coordinates");
inline const QString invalidScenenameText = QStringLiteral("Sceneryname contain invalid letters");
inline const QString errorTitle = QStringLiteral("Error");
inline const QString antimeridianKmlText = QStringLiteral(
    "The area crosses the antimeridian (longitude 180), which an area cannot: make one KML file for "
    "each side");

// The area a KML file gives: the box of its first coordinates element, or in polygon mode the
// box of every polygon with the polygons themselves.
struct KmlArea {
    Corners box;
    AreaRings rings;  // empty in box mode and for a file without polygons
};

// Reads the KML file of "Select KML": scenename from the file's name, then the area. A refused
// file has been reported through the host; scenename already holds the new name. Nothing then.
std::optional<KmlArea> kmlimport(JobState& state, Host& host, const QString& path);

}  // namespace ts
