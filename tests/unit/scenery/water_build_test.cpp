// A build with water files: the blocks water reaches get a land/water mask beside their bitmap and
// a control file that names it; every other file stays as a build without water writes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>

#include "build_setup.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "qt_print.h"
#include "zoom15_point.h"

namespace ts::test {
namespace {

constexpr double B = 17424 * 256.0, C = 11360 * 256.0;

// A KML file of one lake over the square (l, t)..(r, b) in pixels of zoom 15 from block (17424, 11360).
QString lakeKml(BuildSetup& b, const QString& name, double l, double t, double r, double bottom) {
    QString coordinates;
    for (const auto& [x, y] : {std::pair{l, t}, {r, t}, {r, bottom}, {l, bottom}, {l, t}}) {
        const GeoPoint p = geoOf(B + x, C + y);
        coordinates += QString::number(p.lon, 'f', 12) + "," + QString::number(p.lat, 'f', 12) + ",0 ";
    }
    b.putFile(name, ("<kml><Placemark><name>Lake</name><Polygon><outerBoundaryIs><LinearRing><coordinates>" +
                     coordinates + "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>")
                        .toUtf8());
    return b.dir.file(name);
}

// Two blocks side by side with all their tiles.
void twoBlocks(BuildSetup& b) {
    b.setArea(17424, 11360, 2, 1);
    for (int x = 17424; x < 17440; ++x) {
        for (int y = 11360; y < 11368; ++y) b.putTile(15, x, y);
    }
}

QByteArray bytes(const BuildSetup& b, const QString& relative) {
    QFile file(b.dir.file(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WaterBuild, OnlyTheBlockWaterReachesGetsAMaskAndTheRestStaysAsWithoutWater) {
    BuildSetup b;
    twoBlocks(b);
    // Built twice: from the second build on, the batch file empties the scenery folder first.
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    const QByteArray batch = bytes(b, "Demo.bat"), dry = bytes(b, "temp/15_000001.inf");
    const QStringList plain = b.lines("temp/15_000000.inf");

    // A lake in the first block, and a far one that reaches no block of the area.
    b.state.waterfiles = {lakeKml(b, "lake.kml", 200, 200, 1200, 1200), lakeKml(b, "far.kml", 9000, 0, 9500, 500)};
    const auto report = buildCommand(b.state, b.host, b.runner);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->waterMasks, 1);
    EXPECT_EQ(bytes(b, "Demo.bat"), batch);
    EXPECT_EQ(bytes(b, "temp/15_000001.inf"), dry);
    EXPECT_FALSE(b.exists("temp/15_000001_water.tif"));
    ASSERT_EQ(b.host.messages.size(), 1u);
    EXPECT_EQ(b.host.messages[0].title, "Water");
    EXPECT_EQ(b.host.messages[0].text, "Water file " + b.dir.file("far.kml") + " has no water within the area");

    // The bitmap's source, then its land/water mask as source 2 over the same ground.
    const QString ulx = plain.filter(QRegularExpression("^ulxMap = ")).value(0).mid(9);
    const QString uly = plain.filter(QRegularExpression("^ulyMap = ")).value(0).mid(9);
    const QString xdim = plain.filter(QRegularExpression("^Xdim = ")).value(0).mid(7);
    const QString ydim = plain.filter(QRegularExpression("^Ydim = ")).value(0).mid(7);
    const QStringList expected =
        QStringList{"[Source]", "", "Type = MultiSource", "NumberOfSources = 2", "", "[Source1]", ""} +
        plain.mid(2, 14) +
        QStringList{"Channel_LandWaterMask = 2.0",
                    "",
                    "[Source2]",
                    "",
                    "Type = TIFF",
                    "Layer = None",
                    "SourceDir = \".\"",
                    "SourceFile = 15_000000_water.tif",
                    "ULXMAP =" + ulx,
                    "ULYMap =" + uly,
                    "xdim =" + xdim,
                    "ydim =" + ydim,
                    "Nrows = 4096",
                    "Ncols = 4096",
                    "SamplingMethod = Gaussian"} +
        plain.mid(16);
    EXPECT_EQ(b.lines("temp/15_000000.inf"), expected);

    QImageReader reader(b.dir.file("temp/15_000000_water.tif"));
    const QImage mask = reader.read();
    ASSERT_FALSE(mask.isNull()) << qPrintable(reader.errorString());
    EXPECT_EQ(mask.size(), QSize(4096, 4096));  // the bitmap's size: two mask pixels a pixel of zoom 15
    EXPECT_EQ(qGray(mask.pixel(800, 800)), 0);
    EXPECT_EQ(qGray(mask.pixel(3000, 3000)), 255);

    const QStringList record = b.lines("BGLCache.txt");
    ASSERT_EQ(record.size(), 2);
    EXPECT_TRUE(record[0].startsWith("15_17424_11360 ") && record[0].contains(" water=")) << qPrintable(record[0]);
    EXPECT_FALSE(record[1].contains("water")) << qPrintable(record[1]);
}

TEST(WaterBuild, AMaskedBlockNamesBothMasksAndEveryBorderBlockGetsOne) {
    BuildSetup b;
    b.setArea(17424, 11360, 1, 1);
    b.host.maskChecked = true;
    // A lake over the whole block and far beyond it, as a coast would be.
    b.state.waterfiles = {lakeKml(b, "sea.kml", -20000, -20000, 20000, 20000)};
    b.host.texts[Field::rand] = "1";
    b.state.border = 1;
    b.host.maskChecked = true;
    const auto report = buildCommand(b.state, b.host, b.runner);
    ASSERT_TRUE(report) << (b.host.messages.empty() ? "" : qPrintable(b.host.messages[0].text));
    EXPECT_EQ(report->waterMasks, report->blocksBuilt);

    const QStringList masked = b.lines("temp/15_000000.inf");
    const qsizetype blend = masked.indexOf("Channel_BlendMask = 2.0");
    ASSERT_GT(blend, 0) << qPrintable(masked.join('\n'));
    EXPECT_EQ(masked.value(blend + 1), "Channel_LandWaterMask = 3.0");
    EXPECT_TRUE(masked.contains("NumberOfSources = 3"));
    EXPECT_EQ(masked.value(masked.indexOf("[Source3]") + 5), "SourceFile = 15_000000_water.tif");

    // The first block of the edge ring, blended with its side mask and given its water mask.
    const QStringList dirs = QDir(b.dir.file("temp")).entryList({"13_*.inf"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(dirs.isEmpty());
    const QStringList edge = b.lines("temp/" + dirs.last());
    EXPECT_TRUE(edge.contains("NumberOfSources = 3")) << qPrintable(edge.join('\n'));
    EXPECT_TRUE(edge.contains("Channel_LandWaterMask = 3.0"));
    EXPECT_TRUE(edge.contains("Nrows = 512"));
    EXPECT_TRUE(edge.filter(QRegularExpression("^CompressionQuality=")).size() == 1);
}

TEST(WaterBuild, ABlockCompiledWithOtherWaterIsBuiltAgain) {
    BuildSetup b;
    twoBlocks(b);
    b.state.waterfiles = {lakeKml(b, "lake.kml", 200, 200, 1200, 1200)};
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    // As if the batch file had run: both blocks compiled.
    b.putFile("BGLCache/15_17424_11360.bgl");
    b.putFile("BGLCache/15_17432_11360.bgl");

    auto report = buildCommand(b.state, b.host, b.runner);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->blocksReused, 2);

    // The lake grows: the block it reaches compiles again, the other is still taken as it is.
    lakeKml(b, "lake.kml", 200, 200, 1500, 1200);
    report = buildCommand(b.state, b.host, b.runner);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->blocksRenewed, 1);
    EXPECT_EQ(report->blocksReused, 1);
    EXPECT_FALSE(b.exists("BGLCache/15_17424_11360.bgl"));
}

TEST(WaterBuild, ABrokenWaterFileStopsTheBuildBeforeAnythingIsWritten) {
    BuildSetup b;
    twoBlocks(b);
    b.putFile("broken.geojson", "{\"type\": \"Feature\",\n \"geometry\": [");
    b.state.waterfiles = {b.dir.file("broken.geojson")};
    EXPECT_FALSE(buildCommand(b.state, b.host, b.runner));
    ASSERT_EQ(b.host.messages.size(), 1u);
    EXPECT_EQ(b.host.messages[0].title, "Error");
    EXPECT_TRUE(b.host.messages[0].text.startsWith("Water file " + b.dir.file("broken.geojson") + ": line 2: "))
        << qPrintable(b.host.messages[0].text);
    EXPECT_FALSE(b.exists("Demo.bat"));
    EXPECT_FALSE(b.exists("Demo"));
    EXPECT_TRUE(QDir(b.dir.file("temp")).entryList(QDir::Files).isEmpty());
}

// Seasons change only land: in the winter picture of a block with a lake the lake's pixels are the
// summer bitmap's, the land's are not; every picture names the blend mask and the water mask.
TEST(WaterBuild, SeasonsChangeOnlyLand) {
    BuildSetup b;
    twoBlocks(b);
    b.runner.enlarge = true;
    b.host.maskChecked = true;
    b.state.waterfiles = {lakeKml(b, "lake.kml", 200, 200, 1200, 1200)};
    b.state.seasons.chosen[static_cast<int>(Season::winter)] = true;
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));

    const QStringList control = b.lines("temp/15_000000.inf");
    EXPECT_EQ(control.count("Channel_BlendMask = 3.0"), 2);
    EXPECT_EQ(control.count("Channel_LandWaterMask = 4.0"), 2);
    const QImage summer(b.dir.file("temp/15_000000.bmp"), "BMP"),
        winter(b.dir.file("temp/15_000000_winter.bmp"), "BMP");
    ASSERT_EQ(winter.size(), QSize(4096, 4096));
    EXPECT_EQ(winter.copy(440, 440, 1920, 1920), summer.copy(440, 440, 1920, 1920)) << "the lake";
    EXPECT_NE(winter.copy(2600, 0, 1496, 4096), summer.copy(2600, 0, 1496, 4096)) << "the land";
    // The dry block has seasons all the same.
    EXPECT_TRUE(b.exists("temp/15_000001_winter.bmp"));
}

}  // namespace
}  // namespace ts::test
