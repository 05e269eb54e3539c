// The cost of the seasons' and the night's pictures: `tilescenery-cli build` over W x H blocks of a
// made-up landscape (fields, a forest, a lake, roads, a village) whose tiles lie in the cache,
// without pictures and then with each picture alone, through the real converter processes. Prints
// the milliseconds per block of the plain build, the added milliseconds per block of each picture
// with their share of the plain build (goal: at most 15 %), and the temp disk per block.
// With --picture OUT.png it also writes the README's picture: block 0 in its summer photo, fall,
// winter, hard winter and night, side by side.
//   ts-bench-seasons --dist build/dist [--across N] [--down N] [--runs N] [--picture OUT.png]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "core/geo/tile.h"
#include "core/geo/tile_math.h"

namespace {

constexpr int x0 = 17872, y0 = 11360;  // the top-left zoom-15 tile of block 0

// A made-up summer landscape 2048 pixels a side: fields of several crops, a forest, a lake, two
// roads and a village of grey and red roofs, with a little grain.
QImage landscape(unsigned seed) {
    std::mt19937 random(seed);
    auto within = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    QImage image(2048, 2048, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor crops[] = {{92, 138, 62}, {120, 150, 70}, {186, 168, 96}, {150, 118, 84}, {104, 128, 58}};
    for (int y = 0; y < 2048; y += 256) {
        for (int x = 0; x < 2048; x += within(160, 320)) {
            p.fillRect(x, y, 330, 256, crops[within(0, 4)]);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(42, 72, 36));
    p.drawEllipse(QPoint(520, 560), 430, 360);  // forest
    p.setBrush(QColor(30, 62, 92));
    p.drawEllipse(QPoint(1560, 1500), 330, 230);           // lake
    p.fillRect(0, 1010, 2048, 14, QColor(132, 132, 128));  // roads
    p.fillRect(1180, 0, 12, 2048, QColor(132, 132, 128));
    for (int k = 0; k < 90; ++k) {  // village
        const int hx = 1200 + within(-220, 220), hy = 1030 + within(-230, 150);
        p.fillRect(hx, hy, within(10, 22), within(10, 22), within(0, 2) ? QColor(154, 152, 148) : QColor(158, 74, 62));
    }
    p.end();
    for (int y = 0; y < 2048; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 2048; ++x) {
            const int grain = within(-7, 7);
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + grain, 0, 254), std::clamp(qGreen(c) + grain, 0, 254),
                          std::clamp(qBlue(c) + grain, 0, 254));
        }
    }
    return image;
}

void fillCache(const QString& base, int across, int down) {
    QDir().mkpath(base + "/TilesCache");
    for (int bx = 0; bx < across; ++bx) {
        for (int by = 0; by < down; ++by) {
            const QImage block = landscape(unsigned(bx * 31 + by));
            for (int i = 0; i < 8; ++i) {
                for (int j = 0; j < 8; ++j) {
                    const int x = x0 + 8 * bx + i, y = y0 + 8 * by + j;
                    block.copy(256 * i, 256 * j, 256, 256)
                        .save(QStringLiteral("%1/TilesCache/15_%2_%3.jpg").arg(base).arg(x).arg(y), "JPG", 90);
                }
            }
        }
    }
}

// A KML file whose box snaps to the blocks: from the middle of the first tile to the middle of
// one near the last block's corner.
void writeArea(const QString& path, int across, int down) {
    const auto centre = [](int x, int y) {
        const ts::LatLon a = ts::latlonfromtile({15, x, y}), b = ts::latlonfromtile({15, x + 1, y + 1});
        return ts::LatLon{(a.lat + b.lat) / 2, (a.lon + b.lon) / 2};
    };
    const ts::LatLon nw = centre(x0, y0), se = centre(x0 + 8 * across - 2, y0 + 8 * down - 2);
    QFile kml(path);
    kml.open(QIODevice::WriteOnly);
    kml.write(QStringLiteral("<kml><Document><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>"
                             "%1,%2,0 %3,%2,0 %3,%4,0 %1,%4,0 %1,%2,0</coordinates></LinearRing></outerBoundaryIs>"
                             "</Polygon></Placemark></Document></kml>\n")
                  .arg(nw.lon, 0, 'f', 6)
                  .arg(nw.lat, 0, 'f', 6)
                  .arg(se.lon, 0, 'f', 6)
                  .arg(se.lat, 0, 'f', 6)
                  .toUtf8());
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            copyTree(entry.filePath(), to + "/" + entry.fileName());
        } else {
            QFile::copy(entry.filePath(), to + "/" + entry.fileName());
        }
    }
}

// One build from scratch, in milliseconds; temp/ and the compiled blocks' record are emptied first.
double timedBuild(const QString& cli, const QString& base, const QString& kml, const QStringList& options) {
    QDir(base + "/temp").removeRecursively();
    QDir().mkpath(base + "/temp");
    QFile::remove(base + "/BGLCache.txt");
    QProcess build;
    QElapsedTimer timer;
    timer.start();
    build.start(cli, QStringList{"--base", base, "--normal-quality", "--no-mask", "--border", "0"} + options +
                         QStringList{kml, "build"});
    build.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (build.exitCode() != 0) {
        std::fprintf(stderr, "build failed: %s\n", build.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 pictureBytes(const QString& base) {
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(base + "/temp").entryInfoList({"*_*_*.bmp"}, QDir::Files)) bytes += file.size();
    return bytes;
}

void writeStrip(const QString& base, const QString& out) {
    const QStringList names{"15_000000.bmp", "15_000000_fall.bmp", "15_000000_winter.bmp", "15_000000_hardwinter.bmp",
                            "15_000000_night.bmp"};
    constexpr int edge = 400, gap = 8;
    QImage strip(names.size() * edge + (names.size() - 1) * gap, edge, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int k = 0; k < names.size(); ++k) {
        const QImage picture(base + "/temp/" + names[k], "BMP");
        p.drawImage(QRect(k * (edge + gap), 0, edge, edge), picture);
    }
    p.end();
    strip.save(out, "PNG");
    std::printf("%s: block 0 as summer, fall, winter, hard winter and night\n", qPrintable(out));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const QString dist = option("--dist", "build/dist");
    const int across = option("--across", "2").toInt(), down = option("--down", "2").toInt();
    const int runs = option("--runs", "3").toInt();
    const QString picture = option("--picture", "");
    const int blocks = across * down;

    QTemporaryDir work;
    const QString base = work.path() + "/dir";
    for (const char* part : {"source", "Iview", "bin"}) copyTree(dist + "/" + part, base + "/" + part);
    QFile::copy(dist + "/maps.ini", base + "/maps.ini");
    fillCache(base, across, down);
    const QString kml = work.path() + "/Bench.kml";
    writeArea(kml, across, down);
    const QString cli = dist + "/tilescenery-cli";

    timedBuild(cli, base, kml, {});  // warm-up
    std::vector<double> plain;
    for (int r = 0; r < runs; ++r) plain.push_back(timedBuild(cli, base, kml, {}));
    const double block = median(plain) / blocks;
    std::printf("%d x %d blocks, %d runs, median. Plain build: %.0f ms per block\n", across, down, runs, block);
    std::printf("%-12s %18s %14s %18s\n", "picture", "added ms/block", "of a block", "temp MiB/block");
    const QList<QPair<QString, QStringList>> pictures{{"spring", {"--seasons", "spring"}},
                                                      {"fall", {"--seasons", "fall"}},
                                                      {"winter", {"--seasons", "winter"}},
                                                      {"hardwinter", {"--seasons", "hardwinter"}},
                                                      {"night", {"--night"}}};
    for (const auto& [name, options] : pictures) {
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) times.push_back(timedBuild(cli, base, kml, options));
        const double added = (median(times) - median(plain)) / blocks;
        std::printf("%-12s %18.0f %13.1f%% %18.1f\n", qPrintable(name), added, 100 * added / block,
                    double(pictureBytes(base)) / blocks / (1 << 20));
    }
    timedBuild(cli, base, kml, {"--seasons", "spring,fall,winter,hardwinter", "--night"});
    std::printf("all five: %.1f MiB per block beside the summer bitmap in temp/\n",
                double(pictureBytes(base)) / blocks / (1 << 20));
    std::printf("Goal: at most 15 %% of a plain block's build for each picture.\n");
    if (!picture.isEmpty()) {
        timedBuild(cli, base, kml, {"--seasons", "fall,winter,hardwinter", "--night"});
        writeStrip(base, picture);
    }
    return 0;
}
