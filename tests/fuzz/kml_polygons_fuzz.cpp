// The polygon reader of polygon mode and the checks of its rings: every polygon of a KML file,
// with holes, across placemarks and MultiGeometry.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/geo/area_polygon.h"
#include "core/import/kml_polygons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString kml = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ts::KmlPolygons read = ts::kmlPolygons(kml);
    if (read.problem && !read.rings.empty()) std::abort();
    for (const ts::AreaRing& ring : read.rings) {
        for (const ts::GeoPoint& p : ring.points) {
            if (p.lon < -180 || p.lon > 180 || p.lat < -90 || p.lat > 90) std::abort();
        }
    }
    if (!read.problem && !read.rings.empty() && !ts::areaProblem(read.rings)) {
        const ts::AreaShape shape(read.rings, 15);
        if (shape.empty()) std::abort();
        const ts::PixelRect box = shape.bounds();
        if (!(box.left <= box.right && box.top <= box.bottom)) std::abort();
        (void)shape.contains({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    }
    return 0;
}
