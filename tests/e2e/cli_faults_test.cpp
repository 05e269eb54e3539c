// The faults a user meets on the road, through tilescenery-cli. None of them may lose or corrupt
// what the tile cache and the BGL cache already hold.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include "fake_tile_service.h"
#include "qt_print.h"
#include "road.h"

namespace ts {
namespace {

using test::FakeTileService;
using test::ProgramDir;

constexpr double west = 11.43, north = 48.22, east = 11.44, south = 48.21;  // one block

QByteArray jpegOf(QColor colour) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "JPEG", 95);
    return bytes;
}

// A program directory whose caches already hold a tile of the area, a tile of elsewhere and a
// compiled block of elsewhere.
struct FilledDir {
    ProgramDir dir{QStringLiteral("SERVICE=google.com VERSION=v=1\nCOMPRESSION=85\nBORDER=0\n")};
    QTemporaryDir kmlDir;
    QString kml = test::writeKml(kmlDir.path(), "Demo", west, north, east, south);
    FilledDir() {
        dir.write("TilesCache/15_17424_11360.jpg", jpegOf(Qt::darkGreen));
        dir.write("TilesCache/15_100_200.jpg", jpegOf(Qt::blue));
        dir.write("BGLCache/15_100_200.bgl", "a compiled block of another scenery");
    }
    QMap<QString, QByteArray> caches() const {
        auto files = test::snapshot(dir.file("TilesCache"));
        const auto bgl = test::snapshot(dir.file("BGLCache"));
        for (auto it = bgl.begin(); it != bgl.end(); ++it) files.insert("BGLCache/" + it.key(), it.value());
        return files;
    }
};

// Everything that was in the caches is still there, byte for byte.
void expectKept(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
    for (auto it = before.begin(); it != before.end(); ++it) {
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// Every file of the tile cache is a whole tile under a tile's name, but for the record of filled
// tiles.
void expectOnlyWholeTiles(const QString& tilesDir) {
    static const QRegularExpression tileName(QStringLiteral("^\\d+_\\d+_\\d+\\.jpg$"));
    for (const QString& file : QDir(tilesDir).entryList(QDir::Files | QDir::Hidden)) {
        if (file == "filled_tiles.txt") continue;
        EXPECT_TRUE(tileName.match(file).hasMatch()) << file.toStdString();
        const QImage tile(QDir(tilesDir).filePath(file));
        EXPECT_EQ(tile.size(), QSize(256, 256)) << file.toStdString();
    }
}

// The share of near-white pixels in the built block's bitmap.
double whiteShare(const QString& bitmap) {
    const QImage block = QImage(bitmap).convertToFormat(QImage::Format_RGB32);
    if (block.isNull()) return -1;
    int white = 0, all = 0;
    for (int y = 0; y < block.height(); y += 16) {
        for (int x = 0; x < block.width(); x += 16, ++all) {
            const QRgb p = block.pixel(x, y);
            if (qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235) ++white;
        }
    }
    return double(white) / all;
}

TEST(CliFaults, AnUnreachableServiceLeavesTilesMissingAndTheBuildPaintsWhite) {
    FilledDir f;
    const auto before = f.caches();
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();  // nothing listens there any more
    test::ProxyEnvironment proxy(QStringLiteral("http://127.0.0.1:%1").arg(port));

    // The run says what it could not do and fails: after five tiles in a row it stops, with the
    // place to go on from; the build then takes what the cache holds.
    const test::ProgramRun cli = test::runCli(f.dir, {f.kml, "download"});
    ASSERT_EQ(cli.exitCode, 1) << cli.err.toStdString();
    EXPECT_TRUE(cli.out.contains("Tiles fetched: 0, from the cache: 1, filled from the parent: 0, missing: 5"))
        << cli.out.toStdString();
    EXPECT_TRUE(cli.out.contains("Last failure: ")) << cli.out.toStdString();
    EXPECT_TRUE(cli.err.contains("Download stopped: the tile service keeps failing")) << cli.err.toStdString();
    EXPECT_TRUE(cli.err.contains("run again with --resume-at 63")) << cli.err.toStdString();
    ASSERT_EQ(test::runCli(f.dir, {f.kml, "build"}).exitCode, 0);
    expectKept(before, f.caches());
    EXPECT_EQ(QDir(f.dir.file("TilesCache")).entryList({"15_17424_*"}, QDir::Files).size(), 1);
    // 63 of the 64 tiles are white; the cached one is not.
    const double share = whiteShare(f.dir.file("temp/15_000000.bmp"));
    EXPECT_GT(share, 0.95);
    EXPECT_LT(share, 0.995);
    ASSERT_EQ(test::runBatch(f.dir, "Demo").exitCode, 0);
    EXPECT_TRUE(QFile::exists(f.dir.file("Demo/Scenery/15_17424_11360.bgl")));
}

TEST(CliFaults, ABrokenConnectionLeavesNoPartialTile) {
    FilledDir f;
    const auto before = f.caches();
    FakeTileService service;
    ASSERT_TRUE(service.started());
    service.answer(15, 17425, 11360, {"broken", "jpeg"});  // breaks once, then answers
    service.answer(15, 17426, 11360, {"broken"});          // breaks every time: missing, never filled

    const test::ProgramRun cli = test::runCli(f.dir, {f.kml, "download"});
    ASSERT_EQ(cli.exitCode, 1) << cli.err.toStdString();
    EXPECT_TRUE(cli.err.contains("1 tiles are not in the tile cache")) << cli.err.toStdString();
    expectKept(before, f.caches());
    expectOnlyWholeTiles(f.dir.file("TilesCache"));
    EXPECT_EQ(f.dir.read("TilesCache/15_17425_11360.jpg"), service.tileJpeg(15, 17425, 11360));
    EXPECT_FALSE(QFile::exists(f.dir.file("TilesCache/15_17426_11360.jpg")));
    EXPECT_FALSE(service.requestedTiles().contains("14/8713/5680"));  // its parent was never asked for
}

TEST(CliFaults, AnHtmlErrorPageForEveryTileStaysOutOfTheCache) {
    FilledDir f;
    const auto before = f.caches();
    FakeTileService service;
    ASSERT_TRUE(service.started());
    service.answerAll({"html:1"});  // asked again after a second, not after the back-off's growing waits

    ASSERT_EQ(test::runCli(f.dir, {f.kml, "download"}).exitCode, 1);  // 63 tiles missing
    EXPECT_EQ(f.caches().keys(), before.keys());                      // no answer stayed
    expectKept(before, f.caches());

    // The next run, with the service answering again, fetches every missing tile.
    service.reset();
    ASSERT_EQ(test::runCli(f.dir, {f.kml, "download", "build"}).exitCode, 0);
    EXPECT_EQ(service.requestedTiles().size(), 63);
    EXPECT_LT(whiteShare(f.dir.file("temp/15_000000.bmp")), 0.01);
}

TEST(CliFaults, AFullDiskEndsTheBuildWithItsCause) {
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty()) GTEST_SKIP() << "unshare (util-linux) is needed to mount a small file system";
    FilledDir f;
    const auto before = f.caches();

    // temp on a file system of 256 KiB, in a mount namespace of the CLI's own.
    QProcess process;
    process.start(unshare, {"-rm", "sh", "-c", "mount -t tmpfs -o size=256k tmpfs \"$0/temp\" || exit 99; exec \"$@\"",
                            f.dir.path(), QStringLiteral(TS_DIST_DIR "/tilescenery-cli"), "--base", f.dir.path(), f.kml,
                            "build"});
    ASSERT_TRUE(process.waitForFinished(120000));
    if (process.exitCode() == 99) GTEST_SKIP() << "this machine lets no process mount a file system";
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Not enough memory")) << err.toStdString();
    EXPECT_TRUE(err.contains("15_000000.bmp")) << err.toStdString();  // the cause names the bitmap
    expectKept(before, f.caches());
    EXPECT_FALSE(QFile::exists(f.dir.file("Demo_Exc.kml")));
}

TEST(CliFaults, AMissingConverterEndsTheBuildNamingItsPath) {
    FilledDir f;
    const auto before = f.caches();
    ASSERT_TRUE(QFile::remove(f.dir.file("Iview/i_view32.exe")));

    const test::ProgramRun cli = test::runCli(f.dir, {f.kml, "build"});
    ASSERT_EQ(cli.exitCode, 1) << cli.err.toStdString();
    // At its first call, with the program's path and the cause.
    EXPECT_EQ(cli.err.count("Starten der Anwendung ist fehlgeschlagen! " +
                            QDir::toNativeSeparators(f.dir.file("Iview/i_view32.exe")) + ": "),
              1)
        << cli.err.toStdString();
    EXPECT_FALSE(QFile::exists(f.dir.file("temp/15_000000.inf")));
    EXPECT_FALSE(QFile::exists(f.dir.file("Demo_Exc.kml")));
    expectKept(before, f.caches());
}

}  // namespace
}  // namespace ts
