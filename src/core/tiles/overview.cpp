#include "core/tiles/overview.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/app/paths.h"
#include "core/cache/tile_cache.h"
#include "core/geo/block_geometry.h"
#include "core/platform/cached_tile.h"
#include "core/tiles/pixel_font.h"

namespace ts {

namespace {

enum class Kind : std::uint8_t { whole, filled, missing, outside };

constexpr QRgb background = 0xFF202020;
constexpr QRgb legendText = 0xFFFFFFFF;
constexpr int legendPad = 6;
constexpr int largeLegend = 2;  // font pixels of the legend where the picture is wide enough

int legendBand(int scale) { return PixelFont::glyphHeight * scale + 2 * legendPad; }

// The legend in pieces, each in its colour: the marked counts in the colours of their marks.
std::vector<std::pair<QString, QRgb>> legendPieces(const OverviewCounts& counts) {
    return {{QStringLiteral("%1 tiles: %2 whole, ").arg(counts.tiles).arg(counts.whole), legendText},
            {QStringLiteral("%1 filled").arg(counts.filled), overviewFilled},
            {QStringLiteral(", "), legendText},
            {QStringLiteral("%1 missing").arg(counts.missing), overviewMissing}};
}

// A tile decoded at the size of its place, asked of the reader so that a JPEG can be scaled while
// it is decoded. Most of what remains is the JPEG's entropy decoding, which no scaling spares;
// the threads share that.
QImage decodeSmall(const QString& path, QSize size) {
    QImageReader reader(path);
    reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull()) return image;
    if (image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

struct Places {
    double scale;
    int at(int i) const { return static_cast<int>(std::floor(i * scale)); }
    QRect cell(int col, int row) const {
        return QRect(QPoint(at(col), at(row)), QPoint(at(col + 1) - 1, at(row + 1) - 1));
    }
};

}  // namespace

// The area's rings, two pixels wide, over the strip's tiles at `scale` pixels a tile.
static void drawOutline(QPainter& painter, const AreaShape& shape, const TileStrip& strip, double scale) {
    const auto place = [&](PixelPoint p) {
        return QPointF((p.x / 256 - strip.cols.first) * scale, (p.y / 256 - strip.rows.first) * scale);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(overviewOutline), 2));
    for (const AreaEdge& e : shape.edges()) painter.drawLine(place(e.a), place(e.b));
    painter.restore();
}

// The water polygons over the tiles: a translucent tint inside (islands clear) and the shore lines,
// clipped to the tiles.
static void drawWater(QImage& picture, const AreaRings& rings, const TileStrip& strip, double scale) {
    const AreaShape water(rings, strip.zoom);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const AreaEdge& e : water.edges()) {
        const QPointF a((e.a.x / 256 - strip.cols.first) * scale, (e.a.y / 256 - strip.rows.first) * scale);
        const QPointF b((e.b.x / 256 - strip.cols.first) * scale, (e.b.y / 256 - strip.rows.first) * scale);
        if (path.elementCount() == 0 || path.currentPosition() != a) path.moveTo(a);
        path.lineTo(b);
    }
    QPainter painter(&picture);
    painter.setClipRect(QRectF(0, 0, strip.cols.size() * scale, strip.rows.size() * scale));
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint(overviewWater);
    tint.setAlpha(110);
    painter.fillPath(path, tint);
    painter.setPen(QPen(QColor(overviewWater), 1.5));
    painter.drawPath(path);
}

double overviewScale(const TileStrip& strip, OverviewLayout layout) {
    const int cols = std::max(1, strip.cols.size());
    const int rows = std::max(1, strip.rows.size());
    const double across = static_cast<double>(layout.maxEdge) / cols;
    const double down = static_cast<double>(layout.maxEdge - legendBand(largeLegend)) / rows;
    return std::min({static_cast<double>(layout.tilePixels), across, down});
}

QString overviewLegend(const OverviewCounts& counts) {
    QString text;
    for (const auto& piece : legendPieces(counts)) text += piece.first;
    return text;
}

namespace {

// The cells of the strip's tiles, row by row: which kind each tile is.
struct Cells {
    int cols = 0;
    int rows = 0;
    std::vector<Kind> kinds;
    Kind at(int col, int row) const { return kinds[static_cast<std::size_t>(row) * cols + col]; }
    Kind& at(int col, int row) { return kinds[static_cast<std::size_t>(row) * cols + col]; }
};

// Decodes every tile of the strip small into its cell of the picture, by as many threads as there
// are cores, each into its own cells, and tells each tile's kind.
Cells decodeTiles(QImage& picture, const TileCache& cache, const TileStrip& strip, const Places& places,
                  const AreaTiles* polygon) {
    Cells cells{strip.cols.size(), strip.rows.size(), {}};
    cells.kinds.resize(static_cast<std::size_t>(cells.cols) * static_cast<std::size_t>(std::max(cells.rows, 0)));
    const std::set<Tile>& filled = cache.filled();
    uchar* const bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    std::atomic<int> nextRow{0};
    const auto decodeRows = [&] {
        for (int row = nextRow++; row < cells.rows; row = nextRow++) {
            for (int col = 0; col < cells.cols; ++col) {
                const Tile tile{strip.zoom, strip.cols.first + col, strip.rows.first + row};
                const QString path = cache.file(tile);
                const QRect cell = places.cell(col, row);
                if (polygon && !polygon->contains(tile)) {
                    cells.at(col, row) = Kind::outside;
                    continue;
                }
                bool present = tileCached(path);
                if (present && !cell.isEmpty()) {  // a cell without pixels only looks for the tile
                    const QImage small = decodeSmall(path, cell.size());
                    present = !small.isNull();
                    for (int y = 0; present && y < cell.height(); ++y) {
                        std::copy_n(small.constScanLine(y), cell.width() * 4,
                                    bits + (cell.top() + y) * bytesPerLine + cell.left() * 4);
                    }
                }
                cells.at(col, row) = !present ? Kind::missing : filled.count(tile) ? Kind::filled : Kind::whole;
            }
        }
    };
    const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < threadCount; ++i) threads.emplace_back(decodeRows);
    decodeRows();
    for (std::thread& thread : threads) thread.join();
    return cells;
}

// Marks the filled, missing and outside tiles over their cells and counts the kinds.
void markTiles(QPainter& painter, const Cells& cells, const Places& places, OverviewCounts& counts) {
    for (int row = 0; row < cells.rows; ++row) {
        for (int col = 0; col < cells.cols; ++col) {
            const QRect cell = places.cell(col, row);
            switch (cells.at(col, row)) {
                case Kind::whole:
                    ++counts.whole;
                    break;
                case Kind::filled:
                    ++counts.filled;
                    painter.fillRect(cell, QColor(255, 255, 0, 110));
                    break;
                case Kind::missing:
                    ++counts.missing;
                    painter.fillRect(cell, QColor(overviewMissing));
                    break;
                case Kind::outside:
                    painter.fillRect(cell, QColor(overviewOutside));
                    break;
            }
        }
    }
}

// The blocks of the build, where they are wide enough to show.
void drawBlockGrid(QPainter& painter, const TileStrip& strip, const Places& places, int mapWidth, int mapHeight) {
    const int block = blockTiles(strip.zoom);
    if (block * places.scale < 4) return;
    const auto boundary = [block](int tile) { return ((tile % block) + block) % block == 0; };
    for (int col = 0; col <= strip.cols.size(); ++col) {
        if (boundary(strip.cols.first + col)) {
            painter.fillRect(std::min(places.at(col), mapWidth - 1), 0, 1, mapHeight, QColor(overviewGrid));
        }
    }
    for (int row = 0; row <= strip.rows.size(); ++row) {
        if (boundary(strip.rows.first + row)) {
            painter.fillRect(0, std::min(places.at(row), mapHeight - 1), mapWidth, 1, QColor(overviewGrid));
        }
    }
}

// The outlines of filled tiles; drawn over the grid, so that none is hidden by it.
void outlineFilled(QPainter& painter, const Cells& cells, const Places& places) {
    const QColor yellow(overviewFilled);
    for (int row = 0; row < cells.rows; ++row) {
        for (int col = 0; col < cells.cols; ++col) {
            const QRect cell = places.cell(col, row);
            if (cells.at(col, row) != Kind::filled || cell.width() < 3 || cell.height() < 3) continue;
            painter.fillRect(cell.left(), cell.top(), cell.width(), 1, yellow);
            painter.fillRect(cell.left(), cell.bottom(), cell.width(), 1, yellow);
            painter.fillRect(cell.left(), cell.top(), 1, cell.height(), yellow);
            painter.fillRect(cell.right(), cell.top(), 1, cell.height(), yellow);
        }
    }
}

}  // namespace

Overview drawOverview(const TileCache& cache, const TileStrip& strip, OverviewLayout layout, const AreaTiles* polygon) {
    const Places places{overviewScale(strip, layout)};
    const int mapWidth = places.at(strip.cols.size());
    const int mapHeight = places.at(strip.rows.size());

    // The legend's width depends on the counts; the widest it can be decides the picture's width.
    const OverviewCounts widest{strip.size(), strip.size(), strip.size(), strip.size()};
    const int legendScale =
        PixelFont::width(overviewLegend(widest), largeLegend) + 2 * legendPad <= mapWidth ? largeLegend : 1;
    const int width = std::max(mapWidth, PixelFont::width(overviewLegend(widest), legendScale) + 2 * legendPad);
    QImage picture(width, mapHeight + legendBand(legendScale), QImage::Format_RGB32);
    picture.fill(background);

    const Cells cells = decodeTiles(picture, cache, strip, places, polygon);
    Overview overview;
    overview.counts.tiles = polygon ? polygon->count() : strip.size();
    QPainter painter(&picture);
    markTiles(painter, cells, places, overview.counts);
    drawBlockGrid(painter, strip, places, mapWidth, mapHeight);
    outlineFilled(painter, cells, places);
    if (polygon) drawOutline(painter, polygon->shape(), strip, places.scale);

    QPoint at(legendPad, mapHeight + legendPad);
    for (const auto& [text, colour] : legendPieces(overview.counts)) {
        PixelFont::draw(painter, at, text, QColor(colour), legendScale);
        at.rx() += PixelFont::width(text, legendScale);
    }
    painter.end();
    overview.picture = picture;
    return overview;
}

Overview areaoverview(const TileCache& cache, const RunInputs& in, OverviewLayout layout) {
    const TileStrip strip = mainAreaStrip(in.area, in.highQuality);
    Overview overview = drawOverview(cache, strip, layout, in.polygon.get());
    if (in.water && !in.water->rings.empty()) {
        drawWater(overview.picture, in.water->rings, strip, overviewScale(strip, layout));
    }
    return overview;
}

}  // namespace ts
