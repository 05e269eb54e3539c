// Water: what a land/water mask adds to a block's build, and what reading a large extract costs.
//   water-bench DIST [RUNS]
// 1. The same 2 x 2 blocks of zoom 15 (generated tiles in the cache) built by the real build run
//    with the real converter of DIST, without water and with a lake whose wandering shore crosses
//    every block: the median time per block of each and the difference, against the goal of at
//    most 10 % more; and the mask alone (compute and save) for one block.
// 2. A synthetic OpenStreetMap extract of a million closed ways (a quarter of them water, the rest
//    roads; 4 million nodes) over 8 x 8 degrees, written as PBF, then read for a one-block area in a
//    process of its own: the time and its peak resident memory.
// Figures only: nothing here fails on a missed goal.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <osmium/builder/attr.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <random>
#include <vector>

#include "core/geo/area_polygon.h"
#include "core/geo/tile_math.h"
#include "core/import/osm_water.h"
#include "core/platform/process_run.h"
#include "core/scenery/blend_mask.h"
#include "core/scenery/build_run.h"
#include "core/scenery/water_mask.h"
#include "recording_host.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using namespace ts;

// Maps pixel coordinates of zoom 15 to longitude and latitude. The world is size = 256 * 2^15 =
// 8388608 pixels across, so x = size / 2 gives longitude 0 and y = size / 2 gives t = 0.
GeoPoint geoOf(double x, double y) {
    const double size = std::ldexp(256.0, 15);
    const double t = 1 - 2 * y / size;
    return {x / size * 360 - 180, (2 * std::atan(std::exp(pi15 * t)) - pi15 / 2) * (180 / pi15)};
}

// Takes the vector by value and sorts its own copy. For an even count it picks the upper middle:
// with 4 values it returns the third sorted one. It needs at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Tile numbers of zoom 15 for the area's top-left tile. B and C are the same corner in pixels
// (tile number * 256). The 16 x 16 tiles from there are the 2 x 2 blocks of 8 x 8 tiles, each
// block 2048 pixels wide.
constexpr std::int32_t X0 = 17424, Y0 = 11360;
constexpr double B = X0 * 256.0, C = Y0 * 256.0;

// A lake of 800 points whose shore wanders through all four blocks of the 2 x 2 area.
AreaRings wanderingLake() {
    AreaRing ring{"Lake", false, {}};
    for (int k = 0; k < 800; ++k) {
        const double a = 2 * pi15 * k / 800;
        // The radius stays within 1400 ± 160, so 1240 to 1560 pixels. It is centred on B + 2048, C
        // + 2048, the corner that all four blocks share, so the shore never leaves the 4096-pixel
        // area and passes through each block.
        const double r = 1400 + 120 * std::sin(9 * a) + 40 * std::sin(37 * a);
        ring.points.push_back(geoOf(B + 2048 + r * std::cos(a), C + 2048 + r * std::sin(a)));
    }
    return {ring};
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    // Directories come from the iterator as well as files, so empty folders are recreated too.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::copy(path, target);
        }
    }
}

void blockCost(const QString& dist, int runs) {
    QTemporaryDir base;
    // Only the distribution's source and Iview folders are copied into a throwaway base. The build
    // then works on copies that vanish with the temporary directory.
    for (const char* folder : {"source", "Iview"}) copyTree(dist + "/" + folder, base.filePath(folder));
    QDir(base.path()).mkpath("temp");
    QDir(base.path()).mkpath("TilesCache");
    // The fixed seed makes the red noise the same in every invocation. The green and blue
    // gradients differ from tile to tile.
    std::mt19937 random(7);
    // Writes 16 x 16 tiles into TilesCache, which the area of the next lines covers exactly. Its
    // bounds are inclusive: X0..X0+15.
    for (int x = X0; x < X0 + 16; ++x) {
        for (int y = Y0; y < Y0 + 16; ++y) {
            QImage tile(256, 256, QImage::Format_RGB32);
            for (int j = 0; j < 256; ++j) {
                auto* line = reinterpret_cast<QRgb*>(tile.scanLine(j));
                for (int i = 0; i < 256; ++i) line[i] = qRgb(random() % 256, (i + x) % 256, (j + y) % 256);
            }
            tile.save(base.filePath(QStringLiteral("TilesCache/15_%1_%2.jpg").arg(x).arg(y)), "JPEG", 85);
        }
    }
    RunInputs in;
    in.area = {X0, X0 + 15, Y0, Y0 + 15};
    in.scenename = "Bench";
    in.compression = 85;
    test::RecordingHost host;
    // The runner's callback does nothing, since no window needs to be kept responsive here.
    QtProcessRunner runner([] {});
    auto water = std::make_shared<WaterSet>();
    water->rings = wanderingLake();
    water->fingerprint = "bench";

    std::vector<double> dry, wet;
    // Runs runs + 1 times because run 0 is a warm-up that is timed but not kept.
    for (int run = 0; run <= runs; ++run) {
        for (bool withWater : {false, true}) {
            // The temp folder is emptied before every build, so no build finds files left by the
            // one before it.
            for (const QString& name : QDir(base.filePath("temp")).entryList(QDir::Files)) {
                QFile::remove(base.filePath("temp/" + name));
            }
            // The same WaterSet is reused for every wet build. A null pointer builds without
            // water.
            in.water = withWater ? std::shared_ptr<const WaterSet>(water) : nullptr;
            QElapsedTimer clock;
            clock.start();
            const auto report = buildrun(QDir::toNativeSeparators(base.path()), host, runner, in);
            // The area has 4 blocks, so the whole build's time divided by 4 gives milliseconds per
            // block.
            const double ms = double(clock.nsecsElapsed()) / 1e6 / 4;
            if (!report) {
                // This reads the last message the recording host holds.
                std::printf("the build failed: %s\n", qPrintable(host.messages.back().text));
                return;
            }
            if (run > 0) (withWater ? wet : dry).push_back(ms);
        }
    }
    const double without = median(dry), with = median(wet);
    std::printf("Water masks: 2 x 2 blocks of zoom 15 (4096 x 4096 bitmaps), real converter, median of %d\n", runs);
    std::printf("  build without water   %8.1f ms/block\n", without);
    std::printf("  build with water      %8.1f ms/block  (+%.1f %%, goal at most +10 %%: %s)\n", with,
                100 * (with - without) / without, with - without <= without / 10 ? "met" : "MISSED");

    // Only the mask is timed here, for the top-left block: 2048 pixels of the area into a 4096 x
    // 4096 image. That is at least 3 times, even when RUNS is smaller.
    const AreaShape shape(water->rings, 15);
    std::vector<double> compute, save;
    for (int run = 0; run < std::max(runs, 3); ++run) {
        QElapsedTimer clock;
        clock.start();
        const QImage mask = waterMask(shape, 4, {B, C, B + 2048, C + 2048}, 4096);
        compute.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        QImageWriter writer(base.filePath("temp/mask.tif"), "tiff");
        // Compression 0 writes the TIFF uncompressed, so the save time is mostly the writing of
        // 4096 x 4096 pixels.
        writer.setCompression(0);
        writer.write(mask);
        save.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("  one block's mask alone: %.1f ms to compute, %.1f ms to save (16 MiB TIFF)\n\n", median(compute),
                median(save));
}

void writeExtract(const QString& path, int ways) {
    using namespace osmium::builder::attr;
    osmium::io::Writer writer{path.toStdString(), osmium::io::overwrite::allow};
    // With a million ways, across = 1000. That gives cell = 0.008 degrees and squares of side
    // 0.002 degrees, one per cell, over longitudes 5..13 and latitudes 45..53.
    const int across = static_cast<int>(std::ceil(std::sqrt(double(ways))));
    const double cell = 8.0 / across, side = cell / 4;
    osmium::memory::Buffer buffer{1 << 20, osmium::memory::Buffer::auto_grow::yes};
    // Hands the buffer to the writer once more than 4 MiB is committed, then starts a fresh one.
    // This keeps memory bounded instead of growing one buffer to the whole file.
    const auto flush = [&] {
        if (buffer.committed() > (1 << 22)) {
            writer(std::move(buffer));
            buffer = osmium::memory::Buffer{1 << 20, osmium::memory::Buffer::auto_grow::yes};
        }
    };
    // All nodes are written before any way. Way w's nodes have the ids 4w+1 .. 4w+4.
    for (int w = 0; w < ways; ++w) {
        const double lon = 5 + (w % across) * cell, lat = 45 + (w / across) * cell;
        const double corners[4][2] = {{lon, lat}, {lon + side, lat}, {lon + side, lat + side}, {lon, lat + side}};
        for (int k = 0; k < 4; ++k) {
            osmium::builder::add_node(buffer, _id(std::int64_t(w) * 4 + k + 1), _version(1),
                                      _location(corners[k][0], corners[k][1]));
        }
        flush();
    }
    for (int w = 0; w < ways; ++w) {
        const std::int64_t n = std::int64_t(w) * 4 + 1;
        if (w % 4 == 0) {
            // Repeats the first node at the end, so every way is closed. Ways with w divisible by
            // 4 are water: 250000 of a million.
            osmium::builder::add_way(buffer, _id(w + 1), _version(1), _nodes({n, n + 1, n + 2, n + 3, n}),
                                     _tag("natural", "water"));
        } else {
            osmium::builder::add_way(buffer, _id(w + 1), _version(1), _nodes({n, n + 1, n + 2, n + 3, n}),
                                     _tag("highway", "residential"));
        }
        flush();
    }
    writer(std::move(buffer));
    writer.close();
}

int readExtract(const char* path) {
    // One block of zoom 15 in the middle of the extract.
    GeoBox box;
    // The box spans longitude 9..9.01 and latitude 49..49.007. That lies well inside the grid,
    // which covers 5..13 and 45..53.
    box.add({9.0, 49.0});
    box.add({9.01, 49.007});
    QElapsedTimer clock;
    clock.start();
    const OsmWater water = osmWater(QString::fromLocal8Bit(path), box);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    double peak = 0;  // MiB; not measured on Windows
#ifndef _WIN32
    // ru_maxrss is the peak of this whole process. That is why the read runs in a process of its
    // own, apart from the writing. The division treats the value as KiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    peak = usage.ru_maxrss / 1024.0;
#endif
    // A single line: milliseconds, rings kept, peak MiB, then any problem. extractCost splits it
    // at spaces and needs the first three fields.
    std::printf("%.0f %zu %.1f %s\n", ms, water.rings.size(), peak, water.problem ? qPrintable(*water.problem) : "");
    return water.problem ? 1 : 0;
}

void extractCost(const char* self) {
    QTemporaryDir dir;
    const QString path = dir.filePath("synthetic.osm.pbf");
    const int ways = 1000000;
    QElapsedTimer clock;
    clock.start();
    writeExtract(path, ways);
    std::printf("Extract: %d closed ways (a quarter natural=water), %d nodes, %.0f MiB of PBF written in %.1f s\n",
                ways, ways * 4, QFile(path).size() / 1048576.0, clock.elapsed() / 1000.0);
    QProcess child;
    // Starts this same program with --read, which main handles before any other argument.
    child.start(QString::fromLocal8Bit(self), {"--read", path});
    // A timeout of -1 waits without limit, however long the read takes.
    child.waitForFinished(-1);
    const QStringList figures = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(' ');
    // A nonzero exit means osmWater reported a problem, or the child failed. Fewer than three
    // fields means the output line was not the expected one.
    if (child.exitCode() != 0 || figures.size() < 3) {
        std::printf("  the read failed: %s\n", qPrintable(figures.join(' ')));
        return;
    }
    std::printf(
        "  read for a one-block area: %s ms, %s rings kept, peak resident memory %s MiB (the reading\n"
        "  process alone: the water ways' node lists and node places, never the file)\n",
        qPrintable(figures[0]), qPrintable(figures[1]), qPrintable(figures[2]));
}

}  // namespace

int main(int argc, char** argv) {
    // The child's mode is checked first, with exactly two arguments, so the child returns before
    // QCoreApplication is created.
    if (argc == 3 && std::string(argv[1]) == "--read") return readExtract(argv[2]);
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: water-bench DIST [RUNS]\n");
        return 2;
    }
    // RUNS defaults to 3. atoi gives 0 for text that is not a number.
    blockCost(QString::fromLocal8Bit(argv[1]), argc > 2 ? std::atoi(argv[2]) : 3);
    extractCost(argv[0]);
    return 0;
}
