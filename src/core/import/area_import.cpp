/*
 * Reads the polygons of a KML text for polygon mode. When kmlPolygons, areaProblem or the size
 * check reports a problem, it refuses the file with a message to the host; otherwise it returns
 * the rings with the box spanning them.
 */
#include "core/import/area_import.h"

#include <algorithm>

#include "core/geo/area_polygon.h"
#include "core/geo/area_tiles.h"
#include "core/import/kml_import.h"
#include "core/import/kml_polygons.h"

namespace ts {

PolygonImport polygonimport(Host& host, const QByteArray& kml) {
    PolygonImport result;
    const KmlPolygons polygons = kmlPolygons(QString::fromUtf8(kml));
    std::optional<QString> problem = polygons.problem;
    // Each check runs only when the checks before it found nothing, so the message names the first
    // problem.
    if (!problem) problem = areaProblem(polygons.rings);
    if (!problem && polygonAreaTooLarge(polygons.rings)) problem = tooLargeText;
    if (problem) {
        host.message(*problem, errorTitle);
        result.refused = true;
        return result;
    }
    // A file without a polygon is read as in box mode; the import says so once it has a box.
    if (polygons.rings.empty()) return result;
    result.rings = polygons.rings;
    const GeoPoint first = result.rings.front().points.front();
    // The box starts at the first point, so the minima and maxima grow from a real position.
    Corners box{first.lon, first.lat, first.lon, first.lat};
    for (const AreaRing& ring : result.rings) {
        for (const GeoPoint& p : ring.points) {
            box.west = std::min(box.west, p.lon);
            box.east = std::max(box.east, p.lon);
            box.south = std::min(box.south, p.lat);
            box.north = std::max(box.north, p.lat);
        }
    }
    result.box = box;
    return result;
}

}  // namespace ts
