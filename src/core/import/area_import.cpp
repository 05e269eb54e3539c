#include "core/import/area_import.h"

#include <algorithm>

#include "core/geo/area_polygon.h"
#include "core/import/kml_import.h"
#include "core/import/kml_polygons.h"

namespace ts {

namespace {

// A polygon run keeps one byte for every tile of its box at the main zoom: 64 MB at most, an area
// of some 4000 km across, far more than any download.
bool tooLarge(const AreaRings& rings) {
    const PixelRect box = AreaShape(rings, 16).bounds();
    return (box.right - box.left) / 256 * ((box.bottom - box.top) / 256) > double(1 << 26);
}

}  // namespace

PolygonImport polygonimport(Host& host, const QByteArray& kml) {
    PolygonImport result;
    const KmlPolygons polygons = kmlPolygons(QString::fromUtf8(kml));
    std::optional<QString> problem = polygons.problem;
    if (!problem) problem = areaProblem(polygons.rings);
    if (!problem && tooLarge(polygons.rings)) problem = tooLargeText;
    if (problem) {
        host.message(*problem, errorTitle);
        result.refused = true;
        return result;
    }
    if (polygons.rings.empty()) {
        host.message(noPolygonText, polygonTitle, MessageIcon::none);
        return result;
    }
    result.rings = polygons.rings;
    const GeoPoint first = result.rings.front().points.front();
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
