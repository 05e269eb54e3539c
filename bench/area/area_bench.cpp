// Polygon areas: the time of one block's blend mask (one core, and the masks of a whole run on
// all cores, as the build computes them), and the tiles a polygon run fetches against the box of
// the same file for every KML file in the directories given. Prints figures; never fails on them.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/geo/area_polygon.h"
#include "core/geo/area_tiles.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_math.h"
#include "core/import/kml_coordinates.h"
#include "core/import/kml_polygons.h"
#include "core/scenery/blend_mask.h"
#include "core/scenery/build_strips.h"

namespace {

using namespace ts;

// Turns zoom-15 pixel coordinates into a GeoPoint. The world is 256 · 2^15 = 8,388,608 pixels
// wide, and x maps linearly to longitude: x = 0 gives -180 and x = size gives 180. For y, t runs
// from 1 at y = 0 to 0 at y = size/2.
GeoPoint geoOf(double x, double y) {
    const double size = std::ldexp(256.0, 15);
    const double t = 1 - 2 * y / size;
    return {x / size * 360 - 180, (2 * std::atan(std::exp(pi15 * t)) - pi15 / 2) * (180 / pi15)};
}

// An L over 6 x 6 blocks near Munich whose long edges wander: 400 points, as a drawn coast has.
AreaRings wanderingL() {
    // B and C are the pixel corner of tile 17424, 11360. S is six 2048-pixel blocks, 12,288
    // pixels. The six corners trace an L: the full square with its top-right quarter cut away.
    const double B = 17424 * 256.0, C = 11360 * 256.0, S = 6 * 2048.0;
    std::vector<std::pair<double, double>> corners{{0, 0}, {S / 2, 0}, {S / 2, S / 2}, {S, S / 2}, {S, S}, {0, S}};
    AreaRing ring{"L", false, {}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto [x0, y0] = corners[i];
        const auto [x1, y1] = corners[(i + 1) % corners.size()];
        // Each edge gets 66 points, with t from 0 to 65/66, so the end corner comes as the next
        // edge's first point: 6 × 66 = 396 points. The wobble moves each point up to 60 pixels
        // along the edge's unit normal (-dy, dx)/length. The extra 1000 pixels keep the L off
        // block boundaries.
        for (int k = 0; k < 66; ++k) {
            const double t = k / 66.0;
            const double wobble = 60 * std::sin(k * 0.7);  // across the edge
            const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
            ring.points.push_back(
                geoOf(B + 1000 + x0 + t * dx - dy / length * wobble, C + 1000 + y0 + t * dy + dx / length * wobble));
        }
    }
    return {ring};
}

// Takes the vector by value so sorting leaves the caller's data alone. With an even count it
// returns the upper middle value; for four values, index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void maskCost() {
    std::printf("Blend masks, 2048 x 2048 per block, an L of 396 points over 6 x 6 blocks\n");
    std::printf("%8s %8s %10s %16s %18s %12s\n", "feather", "blocks", "masked", "ms/mask 1 core", "ms/block all cores",
                "ms/save");
    for (int feather : {0, 128, 512, 2048}) {
        const PolygonRun run = polygonrun(wanderingL(), false, feather);
        const TileStrip& strip = run.tiles->strip();
        std::vector<BlockPosition> blocks;
        // Keeps only blocks where at least one of its 8 × 8 zoom-15 tiles belongs to the run. Both
        // loops stop at the first tile found.
        for (const BlockPosition& p : blockPositions(strip)) {
            bool holds = false;
            for (int j = 0; j < 8 && !holds; ++j) {
                for (int i = 0; i < 8 && !holds; ++i) holds = run.tiles->contains({15, p.x + i, p.y + j});
            }
            if (holds) blocks.push_back(p);
        }
        // A block position counts in tiles, so × 256 gives its pixel corner, and the box spans one
        // 2048-pixel block.
        const auto mask = [&](const BlockPosition& p) {
            return blendMask(run.tiles->shape(), feather,
                             {p.x * 256.0, p.y * 256.0, p.x * 256.0 + 2048, p.y * 256.0 + 2048}, blendMaskEdge);
        };
        std::vector<double> single;
        int masked = 0;
        for (const BlockPosition& p : blocks) {
            QElapsedTimer clock;
            clock.start();
            // Counts the blocks whose mask is not wholly white, timing each mask alone on this
            // thread.
            masked += !wholeWhite(mask(p));
            single.push_back(clock.nsecsElapsed() / 1e6);
        }
        QElapsedTimer clock;
        clock.start();
        // Work sharing: each thread claims the next unclaimed block index from the atomic counter
        // until all are taken. The clock starts before the threads, so their start-up counts in
        // the time.
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t k = next++; k < blocks.size(); k = next++) mask(blocks[k]);
        };
        std::vector<std::thread> threads;
        // The main thread also calls work, so hardware_concurrency threads run in all. std::max
        // covers a report of 0 cores.
        for (unsigned i = 1; i < std::max(1u, std::thread::hardware_concurrency()); ++i) threads.emplace_back(work);
        work();
        for (std::thread& t : threads) t.join();
        // Saving one edge block's mask as the build does.
        QTemporaryDir dir;
        std::vector<double> saves;
        // Times at most five saves, each one to the same file name in the temporary directory.
        for (std::size_t k = 0; k < std::min<std::size_t>(blocks.size(), 5); ++k) {
            const QImage picture = mask(blocks[k]);
            QElapsedTimer save;
            save.start();
            QImageWriter writer(dir.filePath("mask.tif"), "tiff");
            writer.setCompression(1);
            writer.write(picture);
            saves.push_back(save.nsecsElapsed() / 1e6);
        }
        // The all-cores wall time is divided by the number of blocks, giving time per block rather
        // than per thread.
        std::printf("%8d %8zu %10d %16.1f %18.1f %12.1f\n", feather, blocks.size(), masked, median(single),
                    clock.nsecsElapsed() / 1e6 / blocks.size(), median(saves));
    }
}

// Only *.kml files, sorted by name. Files that can't be opened are skipped silently. A file
// without a coordinates box or a usable polygon prints "no polygon".
void tileSavings(const QStringList& dirs) {
    std::printf("\nTiles of a run, polygon (feather 128) against box (border 0), normal mode\n");
    std::printf("%-40s %10s %10s %8s\n", "file", "box", "polygon", "saving");
    for (const QString& dir : dirs) {
        for (const QFileInfo& file : QDir(dir).entryInfoList({"*.kml"}, QDir::Files, QDir::Name)) {
            QFile in(file.filePath());
            if (!in.open(QIODevice::ReadOnly)) continue;
            const QByteArray kml = in.readAll();
            const auto content = firstCoordinatesText(kml);
            const auto text = content ? characterData(*content) : std::nullopt;
            const auto box = text ? coordinatesBox(*text) : std::nullopt;
            const KmlPolygons polygons = kmlPolygons(QString::fromUtf8(kml));
            if (!box || polygons.problem || polygons.rings.empty() || areaProblem(polygons.rings)) {
                std::printf("%-40s %10s\n", qPrintable(file.fileName()), "no polygon");
                continue;
            }
            const std::int64_t boxTiles = countSteps(downloadStrips(tilearea(*box), false, 0));
            const std::int64_t polygonTiles = polygonrun(polygons.rings, false, 128).tiles->count();
            // Saving is the share of box tiles the polygon avoids: box 1000 and polygon 700 gives
            // 30 %.
            std::printf("%-40s %10lld %10lld %7.0f%%\n", qPrintable(file.fileName()), static_cast<long long>(boxTiles),
                        static_cast<long long>(polygonTiles), 100.0 * (boxTiles - polygonTiles) / boxTiles);
        }
    }
}

}  // namespace

// The mask timings always run. With no directory arguments, the tile table prints only its header.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    maskCost();
    QStringList dirs;
    for (int i = 1; i < argc; ++i) dirs << QString::fromLocal8Bit(argv[i]);
    tileSavings(dirs);
    return 0;
}
