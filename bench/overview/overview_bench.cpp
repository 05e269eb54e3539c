// Time of the overview picture of an area of about 10,000 cached tiles, and for comparison the
// time the same tiles take to decode at full size. Prints figures; never fails on them.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "core/app/paths.h"
#include "core/cache/filled_tiles.h"
#include "core/geo/tile_steps.h"
#include "core/tiles/overview.h"

namespace {

// The processor time of the whole process, all threads: on a shared machine it says more than
// the time on the clock.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A tile with the detail of an aerial picture: smooth shapes under fine noise, as JPEG at the
// quality services use. Flat tiles would decode faster than real ones.
QByteArray aerialTile(int seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-24, 24);
    QImage tile(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int base = 90 + (x * 3 + y * 5 + seed * 17) % 80;
            tile.setPixel(x, y,
                          qRgb(std::clamp(base + noise(random), 0, 255), std::clamp(base + 20 + noise(random), 0, 255),
                               std::clamp(base - 20 + noise(random), 0, 255)));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "JPEG", 85);
    return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString tilesdir = ts::Paths(dir.path()).tilesDir();
    QDir().mkpath(tilesdir);

    // 13 x 12 blocks of 8 x 8 zoom-15 tiles: 9,984 tiles, a 104 x 96 tile area.
    const ts::TileStrip strip{ts::StepPhase::mainArea, 0, 15, {11360, 11360 + 95}, {17424, 17424 + 103}};
    std::vector<QByteArray> variants;
    for (int i = 0; i < 8; ++i) variants.push_back(aerialTile(i));
    qint64 bytes = 0;
    int n = 0;
    for (int y = strip.rows.first; y <= strip.rows.last; ++y) {
        for (int x = strip.cols.first; x <= strip.cols.last; ++x, ++n) {
            if (n % 97 == 13) continue;  // a few missing tiles
            QFile file(tilesdir + ts::Paths::tileName(15, x, y));
            file.open(QIODevice::WriteOnly);
            file.write(variants[n % variants.size()]);
            bytes += variants[n % variants.size()].size();
            if (n % 89 == 7) ts::recordFilled(tilesdir, {15, x, y});
        }
    }
    std::printf("cache: %lld tiles, %.1f MiB of JPEG (%lld bytes a tile)\n", static_cast<long long>(strip.size()),
                bytes / 1048576.0, static_cast<long long>(bytes / strip.size()));

    QElapsedTimer timer;
    double best = 1e9, bestCpu = 1e9;
    ts::Overview overview;
    for (int run = 0; run < 3; ++run) {
        timer.start();
        const double cpu = cpuSeconds();
        overview = ts::drawOverview(ts::TileCache::at(tilesdir), strip);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        bestCpu = std::min(bestCpu, cpuSeconds() - cpu);
    }
    std::printf("overview: %.2f s (best of 3; %.2f s of processor time), %.0f us a tile, picture %d x %d\n", best,
                bestCpu, best * 1e6 / strip.size(), overview.picture.width(), overview.picture.height());
    std::printf("          %s\n", qPrintable(ts::overviewLegend(overview.counts)));

    // For comparison: a full-size decode of a tenth of the tiles, scaled up to all of them.
    timer.start();
    const double cpu = cpuSeconds();
    int decoded = 0;
    for (int y = strip.rows.first; y < strip.rows.first + strip.rows.size() / 10; ++y) {
        for (int x = strip.cols.first; x <= strip.cols.last; ++x) {
            decoded += QImage(tilesdir + ts::Paths::tileName(15, x, y)).isNull() ? 0 : 1;
        }
    }
    const double tenths = static_cast<double>(strip.rows.size()) / (strip.rows.size() / 10);
    std::printf(
        "full-size decode on one thread, for comparison: %.2f s (%.2f s of processor time) for all tiles, "
        "from %d decoded\n",
        timer.nsecsElapsed() / 1e9 * tenths, (cpuSeconds() - cpu) * tenths, decoded);
    return 0;
}
