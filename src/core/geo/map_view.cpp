/*
 * Converts between screen pixels, Web-Mercator pixels of the view's zoom and degrees, around a
 * centre that pan and zoomAt move and clampY then holds within the world's height. tiles lists
 * what a view covers, with columns that may run past the world's sides; wrapped and
 * wrappedLongitude bring them back to the first copy.
 */
#include "core/geo/map_view.h"

#include <algorithm>
#include <cmath>

#include "core/geo/tile_math.h"

namespace ts {

// 256 pixels a tile and 2^zoom tiles a side: zoom 2 gives 1024, whose middle is the default
// centre.
double MapView::worldSize(int zoom) { return std::ldexp(256.0, zoom); }

PixelPoint MapView::worldOf(double sx, double sy) const {
    return {centre.x + sx - width / 2.0, centre.y + sy - height / 2.0};
}

PixelPoint MapView::screenOf(PixelPoint world) const {
    return {world.x - centre.x + width / 2.0, world.y - centre.y + height / 2.0};
}

GeoPoint MapView::geoOf(double sx, double sy) const {
    const PixelPoint w = worldOf(sx, sy);
    const double size = worldSize(zoom);
    const double lon = w.x / size * 360 - 180;
    // Points beyond the north or south edge read as that edge's latitude; x is not wrapped, so the
    // longitude may pass 180 or -180.
    const double y = std::clamp(w.y, 0.0, size);
    const double lat = std::atan(std::sinh(pi15 * (1 - 2 * y / size))) * 180 / pi15;
    return {lon, lat};
}

PixelPoint MapView::screenOf(const GeoPoint& point) const { return screenOf(pixelOf(point, zoom)); }

void MapView::pan(double dx, double dy) {
    centre.x -= dx;
    centre.y -= dy;
    // Many turns around the world lose no precision: the centre comes back to the first copy.
    const double size = worldSize(zoom);
    // fmod keeps the sign, so the centre lands within one world of 0 on its own side.
    if (std::abs(centre.x) > 4 * size) centre.x = std::fmod(centre.x, size);
    clampY();
}

void MapView::zoomAt(int newZoom, double sx, double sy, int lowest, int highest) {
    newZoom = std::clamp(newZoom, lowest, std::max(lowest, highest));
    if (newZoom == zoom) return;
    const PixelPoint w = worldOf(sx, sy);
    // From zoom 10 to 12 this is 4: the world point times scale is the same ground, and the centre
    // is set so that it stays under sx, sy.
    const double scale = std::ldexp(1.0, newZoom - zoom);
    zoom = newZoom;
    centre = {w.x * scale - (sx - width / 2.0), w.y * scale - (sy - height / 2.0)};
    clampY();
}

void MapView::clampY() {
    const double size = worldSize(zoom);
    // A world shorter than the view, such as 1024 pixels at zoom 2 in a 1200-pixel window, is
    // centred at 512.
    if (size <= height) {
        centre.y = size / 2;
    } else {
        centre.y = std::clamp(centre.y, height / 2.0, size - height / 2.0);
    }
}

std::vector<Tile> MapView::tiles() const {
    const PixelPoint topLeft = worldOf(0, 0);
    const PixelPoint bottomRight = worldOf(width, height);
    const auto last = static_cast<std::int32_t>(std::ldexp(1.0, zoom)) - 1;
    const auto x0 = static_cast<std::int32_t>(std::floor(topLeft.x / 256));
    // The hair less keeps a view edge lying exactly on a tile border from adding the next column
    // or row.
    const auto x1 = static_cast<std::int32_t>(std::floor((bottomRight.x - 1e-9) / 256));
    const auto y0 = std::max<std::int32_t>(0, static_cast<std::int32_t>(std::floor(topLeft.y / 256)));
    const auto y1 = std::min<std::int32_t>(last, static_cast<std::int32_t>(std::floor((bottomRight.y - 1e-9) / 256)));
    std::vector<Tile> tiles;
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) tiles.push_back({static_cast<std::int16_t>(zoom), x, y});
    }
    const auto distance = [this](const Tile& t) {
        const double dx = (t.x + 0.5) * 256 - centre.x, dy = (t.y + 0.5) * 256 - centre.y;
        return dx * dx + dy * dy;
    };
    // Stable, so tiles at equal distance keep their row-by-row order.
    std::stable_sort(tiles.begin(), tiles.end(),
                     [&distance](const Tile& a, const Tile& b) { return distance(a) < distance(b); });
    return tiles;
}

Tile wrapped(const Tile& tile) {
    const auto count = static_cast<std::int32_t>(std::ldexp(1.0, tile.zoom));
    // % truncates towards zero: at zoom 2, x = -1 gives -1, moved up to 3.
    std::int32_t x = tile.x % count;
    if (x < 0) x += count;
    return {tile.zoom, x, tile.y};
}

double wrappedLongitude(double lon) {
    // 190 gives fmod(370, 360) = 10, so -170; -190 gives -10, raised to 350, so 170.
    double wrappedLon = std::fmod(lon + 180, 360);
    if (wrappedLon < 0) wrappedLon += 360;
    return wrappedLon - 180;
}

MapView viewOn(double west, double north, double east, double south, int width, int height, int lowest, int highest) {
    MapView view;
    view.width = width;
    view.height = height;
    view.zoom = lowest;
    // Finest zoom first; when none fits, the view stays at lowest.
    for (int z = std::max(lowest, highest); z >= lowest; --z) {
        const PixelPoint a = pixelOf({west, north}, z), b = pixelOf({east, south}, z);
        if (std::abs(b.x - a.x) <= width && std::abs(b.y - a.y) <= height) {
            view.zoom = z;
            break;
        }
    }
    const PixelPoint a = pixelOf({west, north}, view.zoom), b = pixelOf({east, south}, view.zoom);
    view.centre = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    view.clampY();
    return view;
}

}  // namespace ts
