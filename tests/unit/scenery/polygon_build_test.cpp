#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <cmath>

#include "bgl_record.h"
#include "build_setup.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_math.h"
#include "core/platform/process_run.h"
#include "core/scenery/build_run.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "qt_print.h"
#include "zoom15_point.h"

namespace ts::test {
namespace {

// A square over the middle of block (17424, 11360) and into its eastern neighbour, as the fields
// and the import leave it.
void squareArea(BuildSetup& b) {
    const double B = 17424 * 256.0, C = 11360 * 256.0;
    b.state.polygonmode = true;
    b.state.area = {
        {"Sq",
         false,
         {geoOf(B + 300, C + 300), geoOf(B + 2300, C + 300), geoOf(B + 2300, C + 1900), geoOf(B + 300, C + 1900)}}};
    b.setArea(17424, 11360, 1, 1);
    b.state.areacorners = {b.host.text(Field::Text1), b.host.text(Field::Text2), b.host.text(Field::Text3),
                           b.host.text(Field::Text4)};
}

// A square over the middle of block (17424, 11360) and into the west of its eastern neighbour:
// with a feather of 128 pixels the run holds tiles of the four blocks around it only.
TEST(PolygonBuild, BuildsOnlyTheBlocksOfTheAreaWithMasksAtItsEdge) {
    BuildSetup b;
    squareArea(b);
    const auto inputs = runinputs(b.state, b.host);
    ASSERT_TRUE(inputs && inputs->polygon);
    for (int x = 17416; x < 17448; ++x) {
        for (int y = 11352; y < 11376; ++y) b.putTile(15, x, y);
    }
    b.runner.keepPainted = true;
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));

    const QStringList batch = b.lines("Demo.bat");
    const QStringList copies = batch.filter(QRegularExpression("^copy "));
    // The two blocks the area reaches, both with masks: compiled as "A_" and deleted after the copy.
    ASSERT_EQ(copies.size(), 2) << batch.join('\n').toStdString();
    EXPECT_TRUE(copies[0].contains("15A_17424_11360.bgl"));
    EXPECT_TRUE(copies[1].contains("15A_17432_11360.bgl"));
    EXPECT_EQ(batch.filter(QRegularExpression("^del ")).size(), 2);

    const QStringList inf = b.lines("temp/15_000000.inf");
    EXPECT_TRUE(inf.contains("SourceFile = 15_000000_blend.tif")) << inf.join('\n').toStdString();
    EXPECT_TRUE(inf.contains("Type = MultiSource"));
    EXPECT_TRUE(inf.contains("Nrows = 2048"));
    const QImage mask(b.dir.file("temp/15_000000_blend.tif"));
    ASSERT_EQ(mask.size(), QSize(2048, 2048));
    EXPECT_EQ(qGray(mask.pixel(1000, 1000)), 255);
    EXPECT_EQ(qGray(mask.pixel(10, 10)), 0);
    EXPECT_GT(qGray(mask.pixel(250, 1000)), 0);

    // The exclusion file holds the area's ring, not the box.
    const QStringList exclusion = b.lines("Demo_Exc.kml");
    EXPECT_EQ(exclusion.filter("<coordinates>").size(), 5);
    EXPECT_EQ(exclusion.filter(QString::number(b.state.area[0].points[1].lon, 'g', 15)).size(), 5);

    // In the eastern block, the tiles beyond the feather are painted null white.
    const QImage bitmap(b.dir.file("temp/15_000001.painted.bmp"));
    ASSERT_FALSE(bitmap.isNull());
    const double scale = bitmap.width() / 2048.0;
    EXPECT_EQ(bitmap.pixel(int(1408 * scale), int(900 * scale)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(bitmap.pixel(int(100 * scale), int(900 * scale)) & 0xFFFFFF, 0xFFFFFFu);
}

// In high quality mode the blocks are 16 x 16 zoom-16 tiles, the feather counts zoom-16 pixels,
// and the mask of 2048 pixels covers the 4096 of the bitmap.
TEST(PolygonBuild, HighQualityBlocksGetMasksOverTheirWholeGround) {
    BuildSetup b;
    squareArea(b);
    b.host.qualityChecked = true;
    for (int x = 2 * 17424; x < 2 * 17440; ++x) {
        for (int y = 2 * 11360; y < 2 * 11368; ++y) b.putTile(16, x, y);
    }
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    const QStringList copies = b.lines("Demo.bat").filter(QRegularExpression("^copy "));
    ASSERT_EQ(copies.size(), 2);
    EXPECT_TRUE(copies[0].contains("16A_34848_22720.bgl"));
    const QStringList inf = b.lines("temp/16_000000.inf");
    // The bitmap's line first, then the mask's; the bitmap's spells "Xdim".
    const auto value = [&](const QString& key, int which) {
        const QStringList lines =
            inf.filter(QRegularExpression("^" + key + " ?=", QRegularExpression::CaseInsensitiveOption));
        return lines.size() > which ? lines[which].section('=', 1).trimmed().toDouble() : -1.0;
    };
    EXPECT_EQ(value("Nrows", 0), 4096);
    EXPECT_EQ(value("Nrows", 1), 2048);
    EXPECT_DOUBLE_EQ(value("xdim", 0) * 2, value("xdim", 1));
    const QImage mask(b.dir.file("temp/16_000000_blend.tif"));
    ASSERT_EQ(mask.size(), QSize(2048, 2048));
    // The square starts 600 zoom-16 pixels (300 mask pixels) into the block; the fade reaches
    // 128 zoom-16 pixels, 64 mask pixels, out from it.
    EXPECT_EQ(qGray(mask.pixel(300, 1000)), 255);
    EXPECT_GT(qGray(mask.pixel(270, 1000)), 0);
    EXPECT_EQ(qGray(mask.pixel(230, 1000)), 0);
}

// The whole road: the real converter, the batch file run as cmd would with the compiler
// stand-in, which checks the control file's grammar and records what it read.
// A stop asked for while a polygon run builds ends it after the block in work, as in a box run.
TEST(PolygonBuild, AStopEndsTheRunAfterTheBlockInWork) {
    BuildSetup b;
    squareArea(b);
    for (int x = 17424; x < 17440; ++x) {
        for (int y = 11360; y < 11368; ++y) b.putTile(15, x, y);
    }
    BlockProgress progress;
    progress.stopRequested = [] { return true; };
    EXPECT_FALSE(buildCommand(b.state, b.host, b.runner, progress));
    EXPECT_EQ(converterSteps(b.runner.calls).size(), 2);  // the first block enlarged and adjusted, no more
    ASSERT_EQ(b.host.messages.size(), 1u);
    EXPECT_TRUE(b.host.messages[0].text.startsWith("Build stopped after block 1 of 2"))
        << qPrintable(b.host.messages[0].text);
    EXPECT_FALSE(b.exists("Demo.bat"));
}

TEST(PolygonBuild, TheBatchFileCompilesTheBlendedBlocksWithTheirMasks) {
    BuildSetup b;
    squareArea(b);
    for (int x = 17424; x < 17440; ++x) {
        for (int y = 11360; y < 11368; ++y) b.putTile(15, x, y);
    }
    QtProcessRunner converter([&] { b.host.yield(); });
    ASSERT_TRUE(buildCommand(b.state, b.host, converter));
    ASSERT_TRUE(b.host.messages.empty()) << qPrintable(b.host.messages[0].text);

    QProcess batch;
    batch.start(QStringLiteral(TS_PYTHON), {QStringLiteral(TS_BATCH_RUNNER), b.dir.path(), b.dir.file("Demo.bat")});
    ASSERT_TRUE(batch.waitForFinished(300000));
    ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();

    EXPECT_EQ(QDir(b.dir.file("Demo/Scenery")).entryList(QDir::Files),
              (QStringList{"15A_17424_11360.bgl", "15A_17432_11360.bgl"}));
    EXPECT_TRUE(QDir(b.dir.file("BGLCache")).entryList({"*A_*"}, QDir::Files).isEmpty());
    QString error;
    const auto record = resample::readBglRecord(b.dir.file("Demo/Scenery/15A_17424_11360.bgl"), &error);
    ASSERT_TRUE(record) << qPrintable(error);
    EXPECT_EQ(record->imagery.width, 4096);
    ASSERT_TRUE(record->mask.has_value());
    EXPECT_EQ(record->mask->sourceFile, "15_000000_blend.tif");
    EXPECT_EQ(record->mask->width, 2048);
}

}  // namespace
}  // namespace ts::test
