// The GeoJSON reader of water files and the checks of its rings: Polygon and MultiPolygon
// geometries in features, collections and bare geometries; then a small water mask of what passes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/geo/area_polygon.h"
#include "core/import/geojson_polygons.h"
#include "core/scenery/water_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ts::GeoJsonPolygons read = ts::geojsonPolygons(json);
    if (read.problem && !read.rings.empty()) std::abort();
    for (const ts::AreaRing& ring : read.rings) {
        for (const ts::GeoPoint& p : ring.points) {
            if (!(p.lon >= -180 && p.lon <= 180 && p.lat >= -90 && p.lat <= 90)) std::abort();
        }
    }
    if (!read.problem && !read.rings.empty() && !ts::areaProblem(read.rings)) {
        const ts::AreaShape shape(read.rings, 15);
        if (shape.empty()) std::abort();
        const ts::PixelRect box = shape.bounds();
        const QImage mask = ts::waterMask(shape, 4, box, 16);
        if (mask.width() != 16 || mask.format() != QImage::Format_Grayscale8) std::abort();
    }
    return 0;
}
