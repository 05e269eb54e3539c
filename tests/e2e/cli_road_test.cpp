// The road of one scenery through tilescenery-cli: import a KML file, download from the fake tile
// service, build, run the batch file with the compiler stand-in, and check the scenery folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "bgl_record.h"
#include "core/geo/tile_math.h"
#include "fake_tile_service.h"
#include "qt_print.h"
#include "road.h"
#include "zoom15_point.h"

namespace ts {
namespace {

using test::FakeTileService;
using test::ProgramDir;

// One block: zoom-15 tiles 17424..17431 by 11360..11367.
constexpr double west = 11.43, north = 48.22, east = 11.44, south = 48.21;

QString mapsIni(int border) {
    return QStringLiteral("SERVICE=google.com VERSION=v=1\nCOMPRESSION=85\nBORDER=%1\n").arg(border);
}

QStringList filesIn(const QString& directory, const QString& pattern = QStringLiteral("*")) {
    return QDir(directory).entryList({pattern}, QDir::Files, QDir::Name);
}

struct Road {
    ProgramDir dir;
    QTemporaryDir kmlDir;
    explicit Road(int border) : dir(mapsIni(border)) {}
    QString kml(const QString& name, double w = west, double n = north, double e = east, double s = south) {
        return test::writeKml(kmlDir.path(), name, w, n, e, s);
    }
};

// Checks every compiled block of a scenery folder against its name: zoom, column and row give
// the georeference, the zoom gives the level of detail and the size of the enlarged bitmap.
void expectRecordsMatchTheirBlocks(const QString& sceneryDir) {
    static const QRegularExpression name(QStringLiteral("^(\\d+)(B?)_(\\d+)_(\\d+)\\.bgl$"));
    for (const QString& file : filesIn(sceneryDir)) {
        SCOPED_TRACE(file.toStdString());
        const auto match = name.match(file);
        ASSERT_TRUE(match.hasMatch());
        const auto zoom = static_cast<std::int16_t>(match.captured(1).toInt());
        const bool edge = !match.captured(2).isEmpty();
        const int x = match.captured(3).toInt(), y = match.captured(4).toInt();

        QString error;
        const auto record = resample::readBglRecord(QDir(sceneryDir).filePath(file), &error);
        ASSERT_TRUE(record) << error.toStdString();
        EXPECT_EQ(record->destBaseFileName + ".bgl", file);
        EXPECT_EQ(record->type, edge ? "MultiSource" : "BMP");
        EXPECT_EQ(record->compressionQuality, 85);
        EXPECT_EQ(record->lod, QStringLiteral("5,%1").arg(std::min<int>(zoom, 15)));

        const auto z = static_cast<std::int16_t>(zoom);
        const LatLon corner = latlonfromtile(Tile{z, x, y});
        EXPECT_NEAR(record->imagery.ulxMap, corner.lon, 1e-9);
        EXPECT_NEAR(record->imagery.ulyMap, corner.lat, 1e-9);
        const int tilesPerBlock = zoom == 16 ? 16 : zoom == 15 ? 8 : zoom == 14 ? 2 : 1;
        const LatLon east = latlonfromtile(Tile{z, x + tilesPerBlock, y});
        const int enlarged = zoom >= 15 ? 4096 : 512 * tilesPerBlock;
        EXPECT_NEAR(record->imagery.xdim, (east.lon - record->imagery.ulxMap) / enlarged, 1e-12);
        EXPECT_EQ(record->imagery.width, enlarged);
        EXPECT_EQ(record->imagery.height, enlarged);
        // The bitmap read is the block's own: its name carries the block stem of the control file.
        EXPECT_EQ(QFileInfo(record->imagery.sourceFile).completeBaseName(),
                  QFileInfo(record->controlFile).completeBaseName());
    }
}

TEST(CliRoad, NormalModeWithABorderFromKmlToScenery) {
    Road road(1);
    FakeTileService service;
    ASSERT_TRUE(service.started());

    const test::ProgramRun cli = test::runCli(road.dir, {road.kml("Demo"), "download", "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();

    // 164 steps; the two right-hand corners of each zoom-13 ring are visited twice but fetched once.
    const QStringList requested = service.requestedTiles();
    EXPECT_EQ(requested.size(), 160);
    EXPECT_EQ(QSet<QString>(requested.begin(), requested.end()).size(), 160);
    EXPECT_EQ(filesIn(road.dir.file("TilesCache")).size(), 160);

    const test::ProgramRun batch = test::runBatch(road.dir, "Demo");
    ASSERT_EQ(batch.exitCode, 0) << batch.err.toStdString();

    // 1 main block, 12 zoom-14 blocks, 20 blocks in zoom-13 ring 0 and 28 in the edge ring.
    const QString scenery = road.dir.file("Demo/Scenery");
    EXPECT_EQ(filesIn(scenery, "15_*.bgl").size(), 1);
    EXPECT_EQ(filesIn(scenery, "14_*.bgl").size(), 12);
    EXPECT_EQ(filesIn(scenery, "13_*.bgl").size(), 20);
    EXPECT_EQ(filesIn(scenery, "13B_*.bgl").size(), 28);
    expectRecordsMatchTheirBlocks(scenery);
    EXPECT_TRUE(QFileInfo::exists(scenery + "/15_17424_11360.bgl"));

    // The BGL cache keeps every block but those of the edge ring, which are always rebuilt.
    const QStringList cached = filesIn(road.dir.file("BGLCache"));
    EXPECT_EQ(cached.size(), 33);
    EXPECT_TRUE(filesIn(road.dir.file("BGLCache"), "13B_*").isEmpty());

    const QStringList exclusion = test::crlfLines(road.dir.read("Demo_Exc.kml"));
    EXPECT_EQ(exclusion.size(), 110);
    EXPECT_TRUE(exclusion.first().startsWith("<?xml"));
}

TEST(CliRoad, HighQualityModeWithoutABorder) {
    Road road(0);
    FakeTileService service;
    ASSERT_TRUE(service.started());

    const test::ProgramRun cli = test::runCli(road.dir, {"--high-quality", road.kml("Hq"), "download", "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    const QStringList requested = service.requestedTiles();
    EXPECT_EQ(requested.size(), 256);
    // Zoom-16 tiles from the block's corner on (several transfers in flight: in any order).
    QStringList sorted = requested;
    sorted.sort();
    EXPECT_TRUE(sorted.first().startsWith("16/34848/22720")) << sorted.first().toStdString();
    EXPECT_TRUE(sorted.last().startsWith("16/")) << sorted.last().toStdString();

    ASSERT_EQ(test::runBatch(road.dir, "Hq").exitCode, 0);
    EXPECT_EQ(filesIn(road.dir.file("Hq/Scenery")), QStringList{"16_34848_22720.bgl"});
    expectRecordsMatchTheirBlocks(road.dir.file("Hq/Scenery"));
}

TEST(CliRoad, AnOverlappingAreaReusesBothCaches) {
    Road road(0);
    FakeTileService service;
    ASSERT_TRUE(service.started());
    ASSERT_EQ(test::runCli(road.dir, {road.kml("First"), "download", "build"}).exitCode, 0);
    ASSERT_EQ(test::runBatch(road.dir, "First").exitCode, 0);
    const QStringList first = service.requestedTiles();
    service.reset();

    // Two blocks across, the first of them the one compiled above.
    const test::ProgramRun cli =
        test::runCli(road.dir, {road.kml("Second", west, north, 11.525, south), "download", "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    const QStringList second = service.requestedTiles();
    EXPECT_EQ(second.size(), 64);
    for (const QString& tile : second) EXPECT_FALSE(first.contains(tile)) << tile.toStdString();

    const QStringList batch = test::crlfLines(road.dir.read("Second.bat"));
    EXPECT_EQ(batch.filter(QRegularExpression("^resample ")), QStringList{"resample 15_000001.inf"});
    EXPECT_EQ(batch.filter("15_17424_11360.bgl").size(), 1);  // its copy line

    ASSERT_EQ(test::runBatch(road.dir, "Second").exitCode, 0);
    EXPECT_EQ(filesIn(road.dir.file("Second/Scenery")), (QStringList{"15_17424_11360.bgl", "15_17432_11360.bgl"}));
}

// A build before the download paints every tile white and says so; once compiled, such a block
// is compiled again after the download, and after a change of mode, rather than copied for good.
TEST(CliRoad, AWhiteBuildIsToldAndNeverFinal) {
    Road road(0);
    FakeTileService service;
    ASSERT_TRUE(service.started());
    const QString kml = road.kml("Demo");

    test::ProgramRun cli = test::runCli(road.dir, {kml, "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    EXPECT_TRUE(
        cli.out.startsWith("64 of 64 tiles were not in the tile cache and are painted white (in 15_000000.bmp)"))
        << cli.out.toStdString();
    ASSERT_EQ(test::runBatch(road.dir, "Demo").exitCode, 0);

    const auto resampled = [&road] {
        return test::crlfLines(road.dir.read("Demo.bat")).filter(QRegularExpression("^resample ")).size();
    };
    cli = test::runCli(road.dir, {kml, "download", "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    EXPECT_EQ(resampled(), 1);
    EXPECT_TRUE(cli.out.contains("Blocks: 1 to compile (1 of them again), 0 taken from BGLCache"))
        << cli.out.toStdString();
    ASSERT_EQ(test::runBatch(road.dir, "Demo").exitCode, 0);

    // Complete and compiled: taken as it is, until the mode changes.
    cli = test::runCli(road.dir, {kml, "build"});
    EXPECT_EQ(resampled(), 0);
    cli = test::runCli(road.dir, {"--mask", kml, "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    EXPECT_EQ(resampled(), 1);
    ASSERT_EQ(test::runBatch(road.dir, "Demo").exitCode, 0);
    const auto record = resample::readBglRecord(road.dir.file("Demo/Scenery/15_17424_11360.bgl"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, "MultiSource");  // compiled with its blend mask
}

// An extract of one lake with an island over the middle of the block (17424, 11360), as the
// OpenStreetMap editors write it (XML), turned into PBF by osmium-tool as a user would.
QString lakeExtract(const QString& directory) {
    const double B = 17424 * 256.0, C = 11360 * 256.0;
    QString nodes, outer = "  <way id=\"1\" version=\"1\">\n", inner = "  <way id=\"2\" version=\"1\">\n";
    int id = 0;
    const auto ring = [&](QString& way, double l, double t, double r, double b) {
        const int first = id + 1;
        for (const auto& [x, y] : {std::pair{l, t}, {r, t}, {r, b}, {l, b}}) {
            const GeoPoint p = test::geoOf(B + x, C + y);
            nodes += QStringLiteral("  <node id=\"%1\" version=\"1\" lat=\"%2\" lon=\"%3\"/>\n")
                         .arg(++id)
                         .arg(p.lat, 0, 'f', 7)
                         .arg(p.lon, 0, 'f', 7);
            way += QStringLiteral("    <nd ref=\"%1\"/>\n").arg(id);
        }
        way += QStringLiteral("    <nd ref=\"%1\"/>\n  </way>\n").arg(first);
    };
    ring(outer, 400, 400, 1600, 1600);
    ring(inner, 900, 900, 1100, 1100);
    const QString xml = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n" + nodes +
                        outer + inner +
                        "  <relation id=\"1\" version=\"1\">\n    <member type=\"way\" ref=\"1\" role=\"outer\"/>\n"
                        "    <member type=\"way\" ref=\"2\" role=\"inner\"/>\n"
                        "    <tag k=\"type\" v=\"multipolygon\"/>\n    <tag k=\"natural\" v=\"water\"/>\n"
                        "  </relation>\n</osm>\n";
    QFile file(directory + "/lakes.osm");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
    file.close();
    QProcess osmium;
    osmium.start("osmium", {"cat", directory + "/lakes.osm", "-o", directory + "/lakes.osm.pbf", "--overwrite"});
    EXPECT_TRUE(osmium.waitForFinished(60000));
    EXPECT_EQ(osmium.exitCode(), 0) << osmium.readAllStandardError().toStdString();
    return directory + "/lakes.osm.pbf";
}

TEST(CliRoad, WaterFromAnExtractIsCompiledAsTheBlocksLandWaterMask) {
    Road road(0);
    FakeTileService service;
    ASSERT_TRUE(service.started());
    const QString lakes = lakeExtract(road.kmlDir.path());
    const QString kml = road.kml("Demo");

    const test::ProgramRun count = test::runCli(road.dir, {kml, "--water", lakes, "count"});
    ASSERT_EQ(count.exitCode, 0) << count.err.toStdString();
    EXPECT_EQ(count.out, "64\nBlocks with a water mask: 1\n");

    const test::ProgramRun cli = test::runCli(road.dir, {kml, "--water", lakes, "download", "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    EXPECT_TRUE(cli.out.contains("Water: 1 of the blocks built have a land/water mask")) << cli.out.toStdString();
    ASSERT_EQ(test::runBatch(road.dir, "Demo").exitCode, 0);

    QString error;
    const auto record = resample::readBglRecord(road.dir.file("Demo/Scenery/15_17424_11360.bgl"), &error);
    ASSERT_TRUE(record) << error.toStdString();
    EXPECT_EQ(record->type, "MultiSource");
    EXPECT_FALSE(record->mask.has_value());
    ASSERT_TRUE(record->water.has_value());
    EXPECT_EQ(record->landWaterMaskChannel, "2.0");
    EXPECT_EQ(record->water->width, 4096);
    const QImage mask(road.dir.file("temp/15_000000_water.tif"));
    EXPECT_EQ(record->water->checksum, resample::maskChecksum(mask));
    EXPECT_EQ(qGray(mask.pixel(1000, 1000)), 0);    // the lake (two mask pixels a pixel of zoom 15)
    EXPECT_EQ(qGray(mask.pixel(2000, 2000)), 255);  // its island
    EXPECT_EQ(qGray(mask.pixel(3600, 3600)), 255);  // the land around it
}

}  // namespace
}  // namespace ts
