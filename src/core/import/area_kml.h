#pragma once

#include <QByteArray>
#include <QString>

#include "core/geo/area_rings.h"

namespace ts {

// A KML file (UTF-8, CR LF) of one placemark named `name` with the area's polygons: each outer
// ring followed by its holes, every ring closed by repeating its first point. The import reads it
// in either mode: its first coordinates are the box of box mode, its polygons the area of polygon
// mode.
QByteArray areaKml(const QString& name, const AreaRings& rings);

// The file of a picked area in the program directory: areas/NAME.kml.
QString areaKmlFile(const QString& basedir, const QString& name);

}  // namespace ts
