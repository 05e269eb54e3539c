#include "core/geo/area_tiles.h"

#include "core/geo/block_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/geo/block_geometry.h"
#include "core/geo/feather_fade.h"

namespace ts {

namespace {

constexpr double tilePixels = 256;

// A tile that only touches the area, at its edge or corner, is not part of it: its square is
// tested a hair's breadth smaller, which also keeps a boundary drawn on a tile's edge from
// falling on either side by the rounding of degrees into pixels.
constexpr double touch = 1e-6;

std::int32_t floorDiv(std::int32_t value, std::int32_t divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

std::int32_t tileOf(double pixel) { return static_cast<std::int32_t>(std::floor(pixel / tilePixels)); }

}  // namespace

AreaTiles::AreaTiles(const AreaShape& shape, const TileStrip& mainStrip, int feather)
    : shape_(shape), strip_(mainStrip), feather_(feather), member_(static_cast<std::size_t>(mainStrip.size()), 0) {
    const TileRange rows = strip_.rows, cols = strip_.cols;
    const auto mark = [&](std::int32_t col, std::int32_t row) {
        std::uint8_t& m = at(col, row);
        count_ += m == 0;
        m = 1;
    };
    // Tiles whose centre lies inside the area.
    for (std::int32_t row = rows.first; row <= rows.last; ++row) {
        for (const auto& [from, to] : shape_.insideSpans((row + 0.5) * tilePixels)) {
            const auto first = std::max(cols.first, static_cast<std::int32_t>(std::ceil(from / tilePixels - 0.5)));
            const auto last = std::min(cols.last, static_cast<std::int32_t>(std::ceil(to / tilePixels - 0.5)) - 1);
            for (std::int32_t col = first; col <= last; ++col) mark(col, row);
        }
    }
    // Tiles within the feather of an edge: the rows its band reaches, the columns its stretch of
    // each row reaches.
    const double f = feather_;
    for (const AreaEdge& e : shape_.edges()) {
        const std::int32_t top = std::max(rows.first, tileOf(std::min(e.a.y, e.b.y) - f));
        const std::int32_t bottom = std::min(rows.last, tileOf(std::max(e.a.y, e.b.y) + f));
        for (std::int32_t row = top; row <= bottom; ++row) {
            double x0 = std::min(e.a.x, e.b.x), x1 = std::max(e.a.x, e.b.x);
            if (e.a.y != e.b.y) {
                const double y0 = row * tilePixels - f, y1 = (row + 1) * tilePixels + f;
                const double t0 = std::clamp((y0 - e.a.y) / (e.b.y - e.a.y), 0.0, 1.0);
                const double t1 = std::clamp((y1 - e.a.y) / (e.b.y - e.a.y), 0.0, 1.0);
                const double xa = e.a.x + t0 * (e.b.x - e.a.x), xb = e.a.x + t1 * (e.b.x - e.a.x);
                x0 = std::min(xa, xb);
                x1 = std::max(xa, xb);
            }
            const std::int32_t first = std::max(cols.first, tileOf(x0 - f));
            const std::int32_t last = std::min(cols.last, tileOf(x1 + f));
            for (std::int32_t col = first; col <= last; ++col) {
                if (at(col, row)) continue;
                const PixelRect square{col * tilePixels, row * tilePixels, (col + 1) * tilePixels,
                                       (row + 1) * tilePixels};
                // Nearer than the feather: a tile at exactly its width would get a black mask.
                const double d = edgeDistance(square, e);
                if (d <= 0 || d < f) mark(col, row);
            }
        }
    }
    dropBlankBlocks();
}

// A block whose ground lies outside the area and as far from it as the fade shows nothing would
// get a black mask: its tiles are neither fetched nor built.
void AreaTiles::dropBlankBlocks() {
    if (count_ == 0) return;
    const std::int32_t n = blockTiles(strip_.zoom);
    const double reach = featherReach(feather_);
    for (std::int32_t by = strip_.rows.first; by <= strip_.rows.last; by += n) {
        for (std::int32_t bx = strip_.cols.first; bx <= strip_.cols.last; bx += n) {
            const std::int32_t lastRow = std::min(strip_.rows.last, by + n - 1);
            const std::int32_t lastCol = std::min(strip_.cols.last, bx + n - 1);
            std::int64_t members = 0;
            for (std::int32_t row = by; row <= lastRow; ++row) {
                for (std::int32_t col = bx; col <= lastCol; ++col) members += at(col, row);
            }
            if (members == 0) continue;
            const PixelRect ground{bx * tilePixels, by * tilePixels, (lastCol + 1) * tilePixels,
                                   (lastRow + 1) * tilePixels};
            // Without a feather only overlap shows.
            const double distance = shape_.distance(ground);
            if (feather_ > 0 ? distance < reach : distance <= 0) continue;
            for (std::int32_t row = by; row <= lastRow; ++row) {
                for (std::int32_t col = bx; col <= lastCol; ++col) at(col, row) = 0;
            }
            count_ -= members;
        }
    }
}

std::uint8_t& AreaTiles::at(std::int32_t col, std::int32_t row) {
    return member_[static_cast<std::size_t>(row - strip_.rows.first) * strip_.cols.size() + (col - strip_.cols.first)];
}

bool AreaTiles::contains(const Tile& tile) const {
    if (tile.zoom != strip_.zoom || tile.x < strip_.cols.first || tile.x > strip_.cols.last ||
        tile.y < strip_.rows.first || tile.y > strip_.rows.last) {
        return false;
    }
    return member_[static_cast<std::size_t>(tile.y - strip_.rows.first) * strip_.cols.size() +
                   (tile.x - strip_.cols.first)] != 0;
}

bool AreaTiles::holdsBlock(std::int32_t x, std::int32_t y) const {
    const int n = blockTiles(strip_.zoom);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            if (contains({strip_.zoom, x + i, y + j})) return true;
        }
    }
    return false;
}

TileArea polygonTileArea(const AreaShape& shape, int feather) {
    const PixelRect box = shape.bounds();
    const int down = shape.zoom() - 15;  // main-zoom tiles per zoom-15 tile, as a shift
    const auto block = [down](double pixel) { return floorDiv(tileOf(pixel) >> down, 8) * 8; };
    return {block(box.left + touch - feather), block(box.right - touch + feather) + 7, block(box.top + touch - feather),
            block(box.bottom - touch + feather) + 7};
}

PolygonRun polygonrun(const AreaRings& rings, bool highQuality, int feather) {
    const AreaShape shape(rings, highQuality ? 16 : 15);
    PolygonRun run;
    run.area = polygonTileArea(shape, feather);
    run.tiles = std::make_shared<const AreaTiles>(shape, mainAreaStrip(run.area, highQuality), feather);
    return run;
}

bool polygonAreaTooLarge(const AreaRings& rings) {
    const PixelRect box = AreaShape(rings, 16).bounds();
    return (box.right - box.left) / 256 * ((box.bottom - box.top) / 256) > double(1 << 26);
}

}  // namespace ts
