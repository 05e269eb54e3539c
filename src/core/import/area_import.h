#pragma once

#include <QByteArray>
#include <optional>

#include "core/app/host.h"
#include "core/geo/area_rings.h"
#include "core/import/kml_coordinates.h"

namespace ts {

// The area of a KML file in polygon mode.
struct PolygonImport {
    bool refused = false;        // reported to the user through the host
    AreaRings rings;             // empty: the file holds no polygon, its box is the area
    std::optional<Corners> box;  // the box of every ring, when there are rings
};

// Reads every polygon of the file (as UTF-8) and checks it. A file without polygons gives no rings
// (the import then takes its box and says so, noPolygonText); an unreadable polygon or a bad ring is refused with a
// message that names the placemark.
PolygonImport polygonimport(Host& host, const QByteArray& kml);

inline const QString noPolygonText = QStringLiteral("The file holds no polygon: its box is the area, as in box mode.");
inline const QString tooLargeText =
    QStringLiteral("The area is too large for polygon mode: draw it in parts, or use box mode.");
inline const QString polygonTitle = QStringLiteral("Polygon mode");

}  // namespace ts
