#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "build_setup.h"
#include "core/app/paths.h"
#include "core/scenery/build_block.h"
#include "core/scenery/build_report.h"
#include "core/scenery/build_run.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "core/shell/window_handlers.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

// The section lines of a batch file, in order.
QStringList sections(const QStringList& lines) {
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith("REM ")) found << line;
    }
    return found;
}

TEST(BuildRun, TwoBlocksSideBySideWriteTheWorkedBatchFileAndEveryFile) {
    BuildSetup b;
    b.setArea(17872, 11360, 2, 1);
    b.putTile(15, 17872, 11360);
    b.putTile(15, 17885, 11367);
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    int ended = 0;
    BlockProgress told{[&](std::int64_t done, std::int64_t total) {
                           progress.push_back({done, total});
                       },
                       [&] { ++ended; }};
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner, told));

    EXPECT_EQ(b.lines("Demo.bat"), test::fixture("two_blocks.bat", b.dir.path()));
    EXPECT_EQ(test::converterSteps(b.runner.calls), (QStringList{"enlarge 15_000000.bmp", "adjust 15_000000.bmp",
                                                                 "enlarge 15_000001.bmp", "adjust 15_000001.bmp"}));
    for (const char* file :
         {"temp/15_000000.bmp", "temp/15_000000.inf", "temp/15_000000.tif", "temp/15_000001.bmp", "temp/15_000001.inf",
          "temp/15_000001.tif", "Demo/Scenery", "TilesCache", "BGLCache", "Demo_Exc.kml"}) {
        EXPECT_TRUE(b.exists(file)) << file;
    }
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(ended, 1);

    // The finish: fields locked, count 0, only "Select KML" enabled, the globe, one beep.
    for (Field f : {Field::Text1, Field::Text2, Field::Text3, Field::Text4, Field::Text5}) {
        EXPECT_FALSE(b.host.enabled(f));
    }
    EXPECT_EQ(b.host.text(Field::Text7), "0");
    EXPECT_TRUE(b.host.enabled(Command::google));
    for (Command c : {Command::Createbmp, Command::download, Command::deleteTemp}) EXPECT_FALSE(b.host.enabled(c));
    EXPECT_EQ(b.host.preview.size(), QSize(256, 256));
    EXPECT_EQ(b.host.previews, 2 * 64 + 1);  // every tile, then the globe
    EXPECT_EQ(b.host.beeps, (std::vector<std::pair<int, int>>{{800, 500}}));
    EXPECT_TRUE(b.host.messages.empty());
}

// The worked example of a Windows build, byte for byte: two blocks side by side, program
// directory C:\Tool, scenery Demo, lines written by the build's own line writers.
TEST(BuildRun, WindowsFormBatchLinesByteForByte) {
    BuildSetup b;
    const Paths windows(QStringLiteral("C:\\Tool"), QLatin1Char('\\'));
    {
        BatchFile batch(b.dir.file("windows.bat"));
        batch.changeDirectory();
        batch.section(QStringLiteral("REM Zoom=15"));
        std::int32_t blockno = 0;
        for (std::int32_t x : {17872, 17880}) {
            const BuildBlock block{15, x, 11360, blockno++, 0};
            batch.resample(block.infname());
            copylines(batch, windows, QStringLiteral("Demo"), block);
        }
        batch.close();
    }
    EXPECT_EQ(b.dir.read("windows.bat"), test::windowsFixture("two_blocks.bat"));
    EXPECT_EQ(windows.sceneryDir("Demo"), "C:\\Tool\\Demo\\Scenery\\");
    EXPECT_EQ(windows.tempFile("15_000000.bmp"), "C:\\Tool\\temp\\15_000000.bmp");
}

TEST(BuildRun, RefusesAnUnsafeSceneryNameBeforeWritingAnything) {
    for (const char* name : {"..", ".", "", "a\\..\\b", "100%", "CON", "nul.x", "Demo."}) {
        SCOPED_TRACE(name);
        BuildSetup b;
        b.setArea(17872, 11360, 1, 1);
        b.state.scenename = QString::fromLatin1(name);
        const QStringList before = QDir(b.dir.path() + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_FALSE(buildCommand(b.state, b.host, b.runner));
        ASSERT_EQ(b.host.messages.size(), 1u);
        EXPECT_EQ(b.host.messages[0].title, "Break");
        EXPECT_TRUE(b.host.messages[0].text.contains("scenery name")) << qPrintable(b.host.messages[0].text);
        EXPECT_EQ(QDir(b.dir.path() + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(QDir(b.dir.path()).entryList(QDir::Files), QStringList{"maps.ini"});
        EXPECT_TRUE(b.runner.calls.empty());
    }
}

TEST(BuildRun, RepeatedRunAddsTheClearLine) {
    BuildSetup b;
    b.setArea(17872, 11360, 1, 1);
    const QString copy = "copy \"" + b.dir.path() + "/BGLCache/15_17872_11360.bgl\" \"" + b.dir.path() +
                         "/Demo/Scenery/15_17872_11360.bgl\"";
    QStringList expected{"cd temp", "REM Zoom=15", "", "resample 15_000000.inf", "", QDir::toNativeSeparators(copy),
                         ""};
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    EXPECT_EQ(b.lines("Demo.bat"), expected);

    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    expected.insert(1, "DEL /q \"" + QDir::toNativeSeparators(b.dir.path() + "/Demo/Scenery/*.*") + "\"");
    EXPECT_EQ(b.lines("Demo.bat"), expected);
}

TEST(BuildRun, CachedBlockKeepsItsCopyLineAndItsNumber) {
    BuildSetup b;
    b.setArea(17872, 11360, 3, 1);
    b.putFile("BGLCache/15_17880_11360.bgl");
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));

    const QStringList lines = b.lines("Demo.bat");
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines.mid(3, 4), test::fixture("two_blocks.bat", b.dir.path()).mid(3, 4));
    EXPECT_TRUE(lines[7].startsWith("copy ") && lines[7].endsWith("15_17880_11360.bgl\"")) << qPrintable(lines[7]);
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "resample 15_000002.inf");  // 15_000001 is used up by the cached block
    EXPECT_FALSE(b.exists("temp/15_000001.bmp"));
    EXPECT_FALSE(b.exists("temp/15_000001.inf"));
    EXPECT_EQ(test::converterSteps(b.runner.calls), (QStringList{"enlarge 15_000000.bmp", "adjust 15_000000.bmp",
                                                                 "enlarge 15_000002.bmp", "adjust 15_000002.bmp"}));
}

TEST(BuildRun, HighQualityModeBuildsZoom16BlocksWithoutEnlarging) {
    BuildSetup b;
    b.host.qualityChecked = true;
    b.setArea(17872, 11360, 2, 1);
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));

    QStringList expected = test::fixture("two_blocks.bat", b.dir.path());
    expected.replaceInStrings("REM Zoom=15", "REM Zoom=16")
        .replaceInStrings("15_000", "16_000")
        .replaceInStrings("15_17872_11360", "16_35744_22720")
        .replaceInStrings("15_17880_11360", "16_35760_22720");
    EXPECT_EQ(b.lines("Demo.bat"), expected);
    // No enlarge: the canvas is already 4096 pixels across.
    EXPECT_EQ(test::converterSteps(b.runner.calls), (QStringList{"adjust 16_000000.bmp", "adjust 16_000001.bmp"}));
    EXPECT_EQ(QImage(b.dir.file("temp/16_000000.bmp")).size(), QSize(4096, 4096));
    EXPECT_EQ(b.lines("temp/16_000001.inf").value(10), "Nrows = 4096");
}

TEST(BuildRun, BorderOneWritesTheWholeBatchFileAndMasksTheEdgeRing) {
    BuildSetup b;
    b.setArea(17872, 11360, 1, 1);
    b.state.border = 1;
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    EXPECT_EQ(b.lines("Demo.bat"), test::fixture("border1.bat", b.dir.path()));

    // The edge ring (blocks 33 to 60) blends every block with the mask of its place.
    QStringList masks;
    for (int block = 33; block <= 60; ++block) {
        const QStringList lines = b.lines(QStringLiteral("temp/13_%1.inf").arg(block, 6, 10, QLatin1Char('0')));
        ASSERT_EQ(lines.size(), 44) << block;
        masks << lines[28].mid(QStringLiteral("SourceFile = ").size());
    }
    QStringList expected{"LO.tif"};
    for (int i = 0; i < 6; ++i) expected << "L.tif";
    expected << "LU.tif"
             << "RO.tif";
    for (int i = 0; i < 6; ++i) expected << "R.tif";
    expected << "RU.tif";
    for (int i = 0; i < 6; ++i) expected << "O.tif";
    for (int i = 0; i < 6; ++i) expected << "U.tif";
    EXPECT_EQ(masks, expected);

    // Border blocks are enlarged; only ordinary blocks are adjusted.
    const QStringList steps = test::converterSteps(b.runner.calls);
    EXPECT_EQ(steps.filter("enlarge").size(), 61);
    EXPECT_EQ(steps.filter("adjust").size(), 33);
    EXPECT_EQ(QImageReader(b.dir.file("temp/14_000001.bmp")).size(), QSize(1024, 1024));
    EXPECT_EQ(QImageReader(b.dir.file("temp/13_000060.bmp")).size(), QSize(512, 512));
    EXPECT_EQ(b.lines("temp/14_000001.inf").value(10), "Nrows = 1024");
    EXPECT_FALSE(b.exists("temp/13_000061.inf"));
}

// Where a control file puts its bitmap: west, east, north and south edges in degrees.
struct Placed {
    double west, east, north, south;
};
Placed placedBy(const QStringList& lines) {
    const auto value = [&](const QString& key) {
        for (const QString& line : lines) {
            if (line.section('=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                return line.section('=', 1).trimmed().toDouble();
            }
        }
        ADD_FAILURE() << "no " << key.toStdString();
        return 0.0;
    };
    const double west = value("ulxMap"), north = value("ulyMap");
    return {west, west + value("xdim") * value("Ncols"), north, north - value("ydim") * value("Nrows")};
}

// A latitude shift moves every block, at every zoom and the edge ring too, by the same ground
// distance, and the exclusion file with them: where two blocks meet, neither a gap nor an overlap
// opens. A negative shift moves them south.
TEST(BuildRun, ALatitudeShiftMovesEveryBlockAndTheExclusionAlike) {
    BuildSetup plain;
    plain.setArea(17872, 11360, 1, 1);
    plain.state.border = 1;
    ASSERT_TRUE(buildCommand(plain.state, plain.host, plain.runner));
    const double unshifted = placedBy(plain.lines("temp/15_000000.inf")).north;
    for (int shift : {2, -3}) {
        SCOPED_TRACE(shift);
        BuildSetup b;
        b.setArea(17872, 11360, 1, 1);
        b.state.border = 1;
        b.state.deltalatpixel = static_cast<std::int16_t>(shift);
        ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
        std::vector<Placed> blocks;
        for (const QString& name : QDir(b.dir.file("temp")).entryList({"*.inf"}))
            blocks.push_back(placedBy(b.lines("temp/" + name)));
        ASSERT_EQ(blocks.size(), 61u);
        // The main block moved `shift` of its own pixels (4096 to the block).
        const Placed main = placedBy(b.lines("temp/15_000000.inf"));
        const double pixel = (main.north - main.south) / 4096;
        EXPECT_NEAR(main.north - unshifted, shift * pixel, 1e-11);
        // Every edge that faces another block's edge (3 to 12 m apart unshifted would be 3e-5 to
        // 1.2e-4 degrees) meets it to within a centimetre (blocks of neighbouring rows
        // move by their own latitude's pixels: a few millimetres apart).
        int seams = 0;
        for (const Placed& a : blocks) {
            for (const Placed& below : blocks) {
                const bool columnsMeet = std::min(a.east, below.east) - std::max(a.west, below.west) > 1e-9;
                if (!columnsMeet || std::abs(a.south - below.north) > 3e-4) continue;
                ++seams;
                EXPECT_NEAR(a.south, below.north, 1e-7);
            }
        }
        EXPECT_GT(seams, 20);
        // The exclusion's north and south edges are edges of shifted blocks (those of the inner ring).
        const QString exclusion = QString::fromUtf8(b.dir.read("Demo_Exc.kml"));
        const QStringList corners =
            exclusion.section("<coordinates>", 1, 1).section("</coordinates>", 0, 0).trimmed().split(' ');
        ASSERT_EQ(corners.size(), 5);
        const double north = corners[0].section(',', 1, 1).toDouble();
        const double south = corners[2].section(',', 1, 1).toDouble();
        EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](const Placed& p) {
            return std::abs(p.north - north) < 1e-9;
        })) << north;
        EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](const Placed& p) {
            return std::abs(p.south - south) < 1e-9;
        })) << south;
    }
}

// The report names temp only when the build wrote into it.
TEST(BuildReport, NamesTheWorkingFilesOnlyWhenBlocksWereBuilt) {
    BuildReport report;
    report.batchFile = "D/Demo.bat";
    report.exclusionFile = "D/Demo_Exc.kml";
    report.sceneryDir = "D/Demo/Scenery/";
    report.blocksReused = 2;
    EXPECT_EQ(buildReportLines(report).last(),
              "Written: D/Demo.bat, D/Demo_Exc.kml, the scenery folder D/Demo/Scenery/");
    report.blocksBuilt = 1;
    EXPECT_EQ(buildReportLines(report).last(),
              "Written: D/Demo.bat, D/Demo_Exc.kml, the bitmaps and control files in temp, the scenery folder "
              "D/Demo/Scenery/");
}

TEST(BuildRun, BorderTwoAddsARingOfSectionsAndBlocks) {
    BuildSetup b;
    b.setArea(17872, 11360, 2, 1);
    b.state.border = 2;
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    const QStringList lines = b.lines("Demo.bat");

    const QStringList strips{"REM links", "REM rechts", "REM oben", "REM unten"};
    QStringList expected{"REM Zoom=15", "REM Zoom=14", "REM Zoom=13"};
    expected << strips << strips << "REM Rand" << strips;
    EXPECT_EQ(sections(lines), expected);

    // Blocks per section: copy lines between one section line and the next.
    QList<int> blocks;
    for (const QString& line : lines) {
        if (line.startsWith("REM ")) blocks << 0;
        if (line.startsWith("copy ")) ++blocks.last();
    }
    // Main 2; zoom-14 frame 4(W + H + 1) = 16; ring i: 2(2H + 4 + 2i) + 2(2W + 2 + 2i).
    EXPECT_EQ(blocks, (QList<int>{2, 16, 0, 6, 6, 6, 6, 8, 8, 8, 8, 0, 10, 10, 10, 10}));
    EXPECT_EQ(lines.filter("del ").size(), 40);
    EXPECT_EQ(lines.filter("13B_").size(), 80);             // copy and delete line of each edge-ring block
    EXPECT_TRUE(lines.contains("resample 13_000113.inf"));  // 2 + 16 + 24 + 32 + 40 positions
    EXPECT_FALSE(lines.contains("resample 13_000114.inf"));
}

TEST(BuildRun, CachedBorderBlocksAreSkippedButNotInTheEdgeRing) {
    BuildSetup b;
    b.setArea(17872, 11360, 1, 1);
    b.state.border = 1;
    b.putFile("BGLCache/14_8934_5678.bgl");   // first zoom-14 block
    b.putFile("BGLCache/13_4466_2838.bgl");   // first block of ring 0
    b.putFile("BGLCache/13_4465_2837.bgl");   // first edge-ring block, ordinary name
    b.putFile("BGLCache/13B_4465_2838.bgl");  // second edge-ring block, border name
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));

    // Two blocks fewer are built, each without its resample line and that line's blank line.
    const QStringList lines = b.lines("Demo.bat");
    EXPECT_EQ(lines.size(), test::fixture("border1.bat", b.dir.path()).size() - 4);
    EXPECT_FALSE(lines.contains("resample 14_000001.inf"));
    EXPECT_FALSE(lines.contains("resample 13_000013.inf"));
    EXPECT_TRUE(lines.contains("resample 13_000033.inf"));
    EXPECT_TRUE(lines.contains("resample 13_000034.inf"));
    EXPECT_FALSE(b.exists("temp/14_000001.bmp"));
    EXPECT_TRUE(b.exists("temp/13_000033.bmp"));
}

TEST(BuildRun, RecountDuringTheRunDoesNotDisturbIt) {
    BuildSetup b;
    b.setArea(17872, 11360, 2, 1);
    // While the converter runs the window handles its events: the user types other corners and
    // a border, and leaves the field.
    b.runner.onCall = [&](const ProgramCall&) {
        b.host.texts[Field::Text1] = "-30.5";
        b.host.texts[Field::Text3] = "-20.5";
        b.host.texts[Field::rand] = "3";
        borderLeft(b.state, b.host);
        recount(b.state, b.host);
    };
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    EXPECT_EQ(b.lines("Demo.bat"), test::fixture("two_blocks.bat", b.dir.path()));
    EXPECT_EQ(b.state.border, 3);  // the window's own setting stays
    // The exclusion file is the run's area with the run's border.
    EXPECT_EQ(b.lines("Demo_Exc.kml").value(46).left(12), "16.34765625,");
}

TEST(BuildRun, SettingsChangedWhileTheConverterRunsReachNoLaterBlock) {
    BuildSetup b;
    b.setArea(17872, 11360, 2, 1);
    // At the first block's converter run the user types another compression and ticks mask mode.
    b.runner.onCall = [&](const ProgramCall&) {
        b.host.texts[Field::Text6] = "60";
        compressionKeyReleased(b.state, b.host);
        b.host.maskChecked = true;
        b.state.deltalatpixel = 5;
    };
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    // The second block is written with the settings of the run's start, as the first: compression
    // 85, a single source, its corner unshifted (the same latitude as its western neighbour's).
    const QStringList first = b.lines("temp/15_000000.inf");
    const QStringList second = b.lines("temp/15_000001.inf");
    EXPECT_TRUE(second.contains("CompressionQuality = 85"));
    EXPECT_FALSE(second.contains("Type = MultiSource"));
    ASSERT_EQ(first.filter("ulyMap").size(), 1);
    EXPECT_EQ(second.filter("ulyMap"), first.filter("ulyMap"));
    EXPECT_EQ(b.state.compression, 60);  // the window's own setting stays for the next run
}

}  // namespace
}  // namespace ts
