/*
 * Builds degree boxes: from a ring's points, empty for a ring without points, and across every
 * non-empty download strip of a run.
 */
#include "core/geo/geo_box.h"

#include "core/geo/tile_math.h"

namespace ts {

GeoBox ringBox(const AreaRing& ring) {
    GeoBox box;
    for (const GeoPoint& p : ring.points) box.add(p);
    return box;
}

GeoBox runBox(const TileArea& area, bool highQuality, int border) {
    GeoBox box;
    for (const TileStrip& strip : downloadStrips(area, highQuality, border)) {
        if (strip.size() == 0) continue;
        const LatLon nw = latlonfromtile({strip.zoom, strip.cols.first, strip.rows.first});
        // The north-west corner of the tile past the last column and row, so the box covers the
        // last tile whole.
        const LatLon se = latlonfromtile({strip.zoom, strip.cols.last + 1, strip.rows.last + 1});
        box.add({nw.lon, nw.lat});
        box.add({se.lon, se.lat});
    }
    return box;
}

}  // namespace ts
