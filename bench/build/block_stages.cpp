// Times the stages of one block of the scenery build, each on its own, on the tiles of one block:
//   block_stages DIST TILES_DIR EDGE_TILES RUNS
// DIST is the built program directory, TILES_DIR holds t_000.jpg ... row by row, EDGE_TILES is 8
// (normal mode: 2048 pixels, enlarged) or 16 (high quality: 4096 pixels). Prints one line per
// stage, "stage<TAB>median ms", for bench_build.py. Figures only.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "adjust.h"
#include "bmp_file.h"
#include "core/app/job_state.h"
#include "core/geo/block_geometry.h"
#include "core/platform/process_run.h"
#include "core/scenery/bitmap_file.h"
#include "core/scenery/block_canvas.h"
#include "core/scenery/block_names.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/control_files.h"
#include "core/scenery/jpeg_rows.h"
#include "file_io.h"
#include "image_file.h"
#include "other_formats.h"
#include "parallel_bands.h"
#include "recording_host.h"
#include "resize.h"

namespace {

struct NoConverter : ts::ProcessRunner {
    ts::ProcessResult runwait(const QString&, const QStringList&) override { return {true, 0}; }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median wall time in ms of `runs` calls of `step`, after `prepare` (untimed) before each.
double timed(int runs, const std::function<void()>& step, const std::function<void()>& prepare = {}) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (prepare) prepare();
        QElapsedTimer clock;
        clock.start();
        step();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void print(const char* stage, double ms) { std::printf("%s\t%.1f\n", stage, ms); }

}  // namespace

int stages(int argc, char** argv);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        return stages(argc, argv);
    } catch (const ts::BuildFailure& failure) {
        std::fprintf(stderr, "block_stages: %s\n", qPrintable(failure.cause));
        return 1;
    }
}

int stages(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: block_stages DIST TILES_DIR EDGE_TILES RUNS\n");
        return 2;
    }
    const QString dist = QString::fromLocal8Bit(argv[1]);
    const QDir tilesDir(QString::fromLocal8Bit(argv[2]));
    const int tiles = std::atoi(argv[3]);
    const int runs = std::max(1, std::atoi(argv[4]));
    const int edge = 256 * tiles;
    const bool enlarged = tiles == 8;

    std::vector<ts::BlockCanvas::Tile> pictures;
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j)
            pictures.push_back({tilesDir.filePath(QStringLiteral("t_%1.jpg").arg(j * tiles + i, 3, 10, QChar('0'))),
                                256 * i, 256 * j});

    // Decoding alone, one thread: Qt's reader (the former road) and libjpeg-turbo into rows.
    QImageReader reader;
    QImage picture;
    print("decode, Qt reader, 1 thread", timed(runs, [&] {
              for (const auto& tile : pictures) {
                  reader.setFileName(tile.file);
                  reader.read(&picture);
              }
          }));
    std::vector<unsigned char> rows(std::size_t(256) * 256 * 3);
    print("decode, libjpeg-turbo rows, 1 thread", timed(runs, [&] {
              for (const auto& tile : pictures) ts::decodeJpegRows(tile.file, rows.data(), 256 * 3, 256, 256);
          }));

    ts::BlockCanvas canvas;
    print("canvas first allocation and white", timed(1, [&] { canvas.reset(edge); }));
    print("canvas white", timed(runs, [&] { canvas.reset(edge); }));
    print("decode and paint, all cores", timed(runs, [&] { canvas.paintAll(pictures, [](const QImage&) {}); }));

    QDir work(QDir::tempPath() + QStringLiteral("/block-stages-%1").arg(QCoreApplication::applicationPid()));
    work.mkpath(QStringLiteral("."));
    const QString bitmap = work.filePath(QStringLiteral("block.bmp"));
    print("bitmap write", timed(runs, [&] { canvas.save(bitmap); }));
    const QByteArray written = [&] {
        QFile file(bitmap);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const auto restore = [&] {
        QFile::remove(bitmap);  // a new file, as the build writes it, and no forced writeback
        QFile file(bitmap);
        file.open(QIODevice::WriteOnly);
        file.write(written);
    };

    // The converter as the build runs it, a process per call, and its steps in this process.
    const QString converter = dist + QStringLiteral("/Iview/i_view32.exe");
    ts::QtProcessRunner runner([] {});
    const QString tiny = work.filePath(QStringLiteral("tiny.bmp"));
    {
        ts::BlockCanvas small;
        small.reset(4);
        small.save(tiny);
    }
    print("converter start (a 4 x 4 bitmap)", timed(runs, [&] {
              runner.runwait(converter, {tiny, QStringLiteral("/convert=") + tiny});
          }));
    const QString ini = QStringLiteral("/ini=") + dist + QStringLiteral("/Iview");
    if (enlarged) {
        print("enlarge, converter process",
              timed(
                  runs,
                  [&] {
                      runner.runwait(converter, {bitmap, ini, QStringLiteral("/resize=(200p,200p)"),
                                                 QStringLiteral("/resample"), QStringLiteral("/convert=") + bitmap});
                  },
                  restore));
    }
    print("adjust, converter process",
          timed(
              runs,
              [&] {
                  runner.runwait(converter, {bitmap, ini, QStringLiteral("/bright=-5"), QStringLiteral("/sharpen=10"),
                                             QStringLiteral("/convert=") + bitmap});
              },
              restore));

    restore();
    const auto path = imageconv::pathFromUtf8(bitmap.toStdString());
    const int threads = imageconv::workerCount();
    imageconv::Image image;
    print("  bitmap read", timed(runs, [&] { image = imageconv::loadImage(path, &imageconv::linkedFormats); }));
    if (enlarged) {
        print("  enlarge", timed(runs, [&] {
                  imageconv::resize(image, 2 * edge, 2 * edge, imageconv::Filter::lanczos3, 0, threads);
              }));
        image = imageconv::resize(image, 2 * edge, 2 * edge, imageconv::Filter::lanczos3, 0, threads);
    }
    print("  adjust", timed(runs, [&] { imageconv::adjust(image, -5, 10, threads); }));
    print("  bitmap write", timed(runs, [&] {
              imageconv::saveImage(image, path, imageconv::FileFormat::bmp, &imageconv::linkedFormats);
          }));

    // The control file with its mask copy, the converter left out.
    const ts::RunInputs inputs;
    QDir(work.path()).mkpath(QStringLiteral("temp"));
    QDir(work.path()).mkpath(QStringLiteral("source"));
    QFile::copy(dist + QStringLiteral("/source/maske.tif"), work.filePath(QStringLiteral("source/maske.tif")));
    NoConverter none;
    const ts::BuildBlock block{std::int16_t(enlarged ? 15 : 16), 17872, 11360, 0, 0};
    // The bitmap the converter steps left, which the control file's step checks.
    QFile::copy(bitmap, work.filePath(QStringLiteral("temp/") + block.bmpname()));
    const ts::BlockGeometry geometry = ts::blockGeometry(block.zoom, block.x, block.y, block.tiles(), block.pixels());
    const ts::BuildForm form;
    print("control file and mask copy",
          timed(runs, [&] { ts::writeblockinf(inputs, work.path(), none, block, geometry, form); }));

    // White painted back into a quarter of the tiles after the converter.
    std::vector<QPoint> missing;
    for (int i = 0; i < tiles; i += 2)
        for (int j = 0; j < tiles; j += 2) missing.emplace_back(i, j);
    print("white patch, a quarter of the tiles", timed(runs, [&] { ts::restoreWhite(bitmap, missing, tiles); }));

    work.removeRecursively();
    return 0;
}
