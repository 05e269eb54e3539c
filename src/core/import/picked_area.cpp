#include "core/import/picked_area.h"

#include <algorithm>
#include <cmath>

#include "core/app/field_numbers.h"
#include "core/geo/area_polygon.h"
#include "core/geo/map_view.h"
#include "core/geo/tile_area.h"
#include "core/platform/number_text.h"

namespace ts {

namespace {

// The name the checks give the drawn ring; their texts start with it, and the map says them without.
const QString drawnName = QStringLiteral("drawn area");

QString refusalOf(const QString& problem) {
    QString what = problem;
    const QString prefix = QStringLiteral("Placemark \"%1\": ").arg(drawnName);
    if (what.startsWith(prefix)) what = what.mid(prefix.size());
    return QStringLiteral("Refused: ") + what + QLatin1Char('.');
}

// Whether every corner lies on the line through the first two distinct ones, in pixels of a fine zoom.
bool onOneLine(const std::vector<GeoPoint>& points) {
    const PixelPoint a = pixelOf(points.front(), 20);
    std::optional<PixelPoint> b;
    for (const GeoPoint& p : points) {
        const PixelPoint q = pixelOf(p, 20);
        if (!b) {
            if (std::hypot(q.x - a.x, q.y - a.y) > 1e-6) b = q;
            continue;
        }
        const double length = std::hypot(b->x - a.x, b->y - a.y);
        if (std::abs((b->x - a.x) * (q.y - a.y) - (b->y - a.y) * (q.x - a.x)) / length > 0.5) return false;
    }
    return true;
}

}  // namespace

PickedArea pickedArea(const std::vector<GeoPoint>& drawn) {
    PickedArea picked;
    std::vector<GeoPoint> points = drawn;
    if (!points.empty() && points.front() == points.back()) points.pop_back();
    if (points.size() < 3) {
        picked.refusal = emptyAreaText;
        return picked;
    }
    // The copy of the world the first point lies on is the one it stands for; a point that then
    // lies beyond 180 on either side was drawn across the antimeridian.
    const double shift = wrappedLongitude(points.front().lon) - points.front().lon;
    for (GeoPoint& p : points) {
        // As the KML file will hold it, so that the count and the checks are those of the import.
        p = {trimmedNumberText(p.lon + shift).toDouble(), trimmedNumberText(p.lat).toDouble()};
        if (p.lon < -180 || p.lon > 180) {
            picked.refusal = antimeridianText;
            return picked;
        }
    }
    AreaRing ring{drawnName, false, points};
    if (const auto problem = areaProblem({ring})) {
        // Fewer than three distinct points, corners on one line (which the checks call a ring that
        // touches itself) and a ring of no area are all an empty area.
        const bool empty = problem->endsWith(QStringLiteral("fewer than three distinct points")) ||
                           problem->endsWith(QStringLiteral("covers nothing")) || onOneLine(points);
        picked.refusal = empty ? emptyAreaText : refusalOf(*problem);
        return picked;
    }
    picked.rings = {ring};
    return picked;
}

PickedTiles pickedTiles(const AreaRings& rings, const AreaMode& mode) {
    PickedTiles picked;
    if (rings.empty() || rings.front().points.empty()) return picked;
    if (mode.polygon) {
        if (polygonAreaTooLarge(rings)) {
            picked.tooLarge = true;
            return picked;
        }
        const PolygonRun run = polygonrun(rings, mode.highQuality, mode.feather);
        picked.area = run.area;
        picked.count = run.tiles->count();
        // The blocks the build makes: those that hold a tile of the run. A block's top-left tile at
        // the main zoom has twice its zoom-15 numbers in high quality mode.
        const std::int32_t scale = mode.highQuality ? 2 : 1;
        const std::int32_t columns = picked.blockColumns(), rows = (picked.area.ymax - picked.area.ymin + 1) / 8;
        picked.blocks.assign(static_cast<std::size_t>(columns) * std::max(rows, 0), false);
        for (std::int32_t r = 0; r < rows; ++r) {
            for (std::int32_t c = 0; c < columns; ++c) {
                picked.blocks[static_cast<std::size_t>(r) * columns + c] =
                    run.tiles->holdsBlock((picked.area.xmin + 8 * c) * scale, (picked.area.ymin + 8 * r) * scale);
            }
        }
        return picked;
    }
    // Box mode: the box of the ring as the corner fields show it after the import, rounded.
    const GeoPoint first = rings.front().points.front();
    double west = first.lon, east = first.lon, north = first.lat, south = first.lat;
    for (const AreaRing& ring : rings) {
        for (const GeoPoint& p : ring.points) {
            west = std::min(west, p.lon);
            east = std::max(east, p.lon);
            north = std::max(north, p.lat);
            south = std::min(south, p.lat);
        }
    }
    const auto field = [](double value) { return readCorner(cornerText(value)).value_or(value); };
    picked.area = tilearea(Corners{field(west), field(north), field(east), field(south)});
    picked.count = countSteps(downloadStrips(picked.area, mode.highQuality, mode.border));
    return picked;
}

}  // namespace ts
