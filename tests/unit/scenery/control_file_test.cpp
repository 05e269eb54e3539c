#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "build_setup.h"
#include "core/app/paths.h"
#include "core/geo/block_geometry.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/control_files.h"
#include "core/scenery/control_lines.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

// The geometry the build computes for a block: its bitmap as the compiler finds it.
BlockGeometry geometryOf(const BuildBlock& block) {
    return blockGeometry(block.zoom, block.x, block.y, block.tiles(), block.pixels());
}

struct ControlCase {
    const char* fixture;
    BuildBlock block;
    std::function<void(BuildSetup&, const BuildBlock&)> write;
};

// The block writer after the build's enlarge: the converter then adjusts a bitmap of the block's
// size (only its header matters).
void ordinary(BuildSetup& b, const BuildBlock& block) {
    test::writeBitmapHeader(b.dir.file("temp/" + block.bmpname()), block.pixels(), block.pixels());
    writeblockinf(b.inputs(), b.state.basedir, b.runner, block, geometryOf(block));
}

TEST(ControlFiles, EachKindMatchesItsExpectedFileLineByLine) {
    const ControlCase cases[] = {
        {"block_single.inf", {15, 17872, 11360, 3, 0}, ordinary},
        {"block_west.inf", {15, 16000, 10880, 0, 0}, ordinary},    // west of Greenwich: one space, then "-"
        {"block_zoom16.inf", {16, 35744, 22720, 5, 0}, ordinary},  // zoom 16 shares zoom 15's level of detail
        {"block_masked_shifted.inf",                               // mask mode; both latitude lines raised by 2 pixels
         {15, 17872, 11360, 7, 0},
         [](BuildSetup& b, const BuildBlock& block) {
             b.host.maskChecked = true;
             b.state.deltalatpixel = 2;
             test::writeBitmapHeader(b.dir.file("temp/" + block.bmpname()), 4096, 4096);
             writeblockinf(b.inputs(), b.state.basedir, b.runner, block,
                           BlockGeometry{{.lat = 48, .lon = 11.5}, 4096, 0.0001, -0.0001});
         }},
        {"border_corner.inf",  // an edge-ring corner block: no shift even with deltalatpixel
         {13, 4465, 2837, 60, 1},
         [](BuildSetup& b, const BuildBlock& block) {
             b.state.deltalatpixel = 2;
             writeborderinf(b.inputs(), b.state.basedir, block, geometryOf(block), "LO.tif");
         }},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        BuildSetup b;
        c.write(b, c.block);
        EXPECT_EQ(b.lines("temp/" + c.block.infname()), test::fixture(QString::fromLatin1(c.fixture), b.dir.path()));
    }
}

// The value of a "Key =value" line.
double valueOf(const QStringList& lines, int index) { return lines.value(index).section('=', 1).trimmed().toDouble(); }

TEST(ControlFiles, EveryMaskCoversExactlyItsBitmap) {
    struct Case {
        const char* what;
        BuildBlock block;
        bool border;
    };
    const Case cases[] = {
        {"zoom 15, general mask", {15, 17872, 11360, 0, 0}, false},
        {"zoom 16, general mask", {16, 35744, 22720, 0, 0}, false},
        {"zoom 14, general mask", {14, 8934, 5678, 0, 0}, false},
        {"zoom 13, general mask", {13, 4466, 2838, 0, 0}, false},
        {"edge ring, side mask", {13, 4465, 2837, 0, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSetup b;
        b.host.maskChecked = true;
        const BlockGeometry g = geometryOf(c.block);
        if (c.border) {
            writeborderinf(b.inputs(), b.state.basedir, c.block, g, "O.tif");
        } else {
            ordinary(b, c.block);
        }
        const QStringList lines = b.lines("temp/" + c.block.infname());
        ASSERT_EQ(lines.size(), 44);
        // Bitmap: rows and columns as the compiler finds them, the pixel size of that bitmap.
        EXPECT_EQ(valueOf(lines, 15), c.block.pixels());
        EXPECT_EQ(valueOf(lines, 16), c.block.pixels());
        const double width = valueOf(lines, 17) * valueOf(lines, 16);
        const double height = valueOf(lines, 18) * valueOf(lines, 15);
        // Mask: the same corner, and its own columns and rows times its pixel size is the bitmap's
        // extent (to the 15 digits the number text keeps).
        EXPECT_EQ(lines[29].section('=', 1).trimmed(), lines[13].section('=', 1).trimmed());
        EXPECT_EQ(lines[30].section('=', 1).trimmed(), lines[14].section('=', 1).trimmed());
        const int maskEdge = c.border ? 512 : 4096;  // the shipped masks' own size
        EXPECT_EQ(valueOf(lines, 33), maskEdge);
        EXPECT_EQ(valueOf(lines, 34), maskEdge);
        EXPECT_NEAR(valueOf(lines, 31) * maskEdge / width, 1, 1e-13);
        EXPECT_NEAR(valueOf(lines, 32) * maskEdge / height, 1, 1e-13);
    }
}

TEST(ControlFiles, BlockWriterCopiesTheMaskAndAdjustsTheBitmapInBothModes) {
    for (bool mask : {false, true}) {
        BuildSetup b;
        b.host.maskChecked = mask;
        const BuildBlock block{15, 17872, 11360, 12, 0};
        ordinary(b, block);

        EXPECT_EQ(b.lines("temp/15_000012.inf").value(mask ? 14 : 9).section('=', 1).trimmed(),
                  "48.2246726495653");  // no shift without deltalatpixel
        EXPECT_EQ(b.dir.read("temp/15_000012.tif"), b.dir.read("source/maske.tif")) << "mask mode " << mask;
        ASSERT_EQ(b.runner.calls.size(), 1u);
        EXPECT_EQ(b.runner.calls[0], adjustCommand(Paths(b.dir.path()), "15_000012.bmp"));
    }
}

TEST(ControlFiles, AnOldMaskCopyIsReplacedOnlyByACompleteNewOne) {
    BuildSetup b;
    b.putFile("temp/15_000000.tif", "the copy of an earlier run");
    QFile::remove(b.dir.file("source/maske.tif"));
    const BuildBlock block{15, 17872, 11360, 0, 0};
    EXPECT_THROW(writeblockinf(b.inputs(), b.state.basedir, b.runner, block, geometryOf(block)), BuildFailure);
    EXPECT_EQ(b.dir.read("temp/15_000000.tif"), "the copy of an earlier run");
    EXPECT_EQ(QDir(b.dir.file("temp")).entryList(QDir::Files), QStringList{"15_000000.tif"});
}

TEST(ControlFiles, BlockWriterInTheEdgeRingNamesTheBorderFile) {
    BuildSetup b;
    const BuildBlock block{13, 4470, 2840, 70, 2};
    ordinary(b, block);
    const QStringList lines = b.lines("temp/13_000070.inf");
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[20], "DestBaseFileName = \"13B_4470_2840\"");
}

TEST(ControlFiles, LevelOfDetailByZoom) {
    struct Case {
        std::int16_t zoom;
        const char* last;
    };
    const Case cases[] = {
        {12, "CompressionQuality = 85"}, {13, "LOD = 5,13"}, {14, "LOD = 5,14"}, {15, "LOD = 5,15"}, {16, "LOD = 5,15"},
        {17, "CompressionQuality = 85"}};
    for (const Case& c : cases) {
        ControlBlock block;
        block.zoom = c.zoom;
        block.compression = 85;
        const QStringList tail = controlTail(block);
        EXPECT_EQ(tail.last(), QString::fromLatin1(c.last)) << "zoom " << c.zoom;
        EXPECT_EQ(tail.size(), c.zoom >= 13 && c.zoom <= 16 ? 4 : 3);
    }
}

TEST(ControlFiles, WritersFailOnAMissingTempDirectoryOrMask) {
    {
        BuildSetup b;
        QDir(b.dir.file("temp")).removeRecursively();
        const BuildBlock block{13, 1, 2, 0, 1};
        try {
            writeborderinf(b.inputs(), b.state.basedir, block, geometryOf(block), "L.tif");
            ADD_FAILURE() << "no failure";
        } catch (const BuildFailure& failure) {
            EXPECT_TRUE(failure.cause.contains(Paths(b.dir.path()).tempFile("13_000000.inf")))
                << qPrintable(failure.cause);
        }
    }
    {
        BuildSetup b;
        QFile::remove(b.dir.file("source/maske.tif"));
        const BuildBlock block{15, 1, 2, 0, 0};
        try {
            ordinary(b, block);
            ADD_FAILURE() << "no failure";
        } catch (const BuildFailure& failure) {
            EXPECT_TRUE(failure.cause.contains("maske.tif")) << qPrintable(failure.cause);
        }
        EXPECT_TRUE(b.runner.calls.empty());
        EXPECT_FALSE(b.exists("temp/15_000000.inf"));
    }
}

// A block with seasons and night: one imagery source per picture, each with its months and the
// channels of both masks, then the blend mask, then the land/water mask; the bitmap lines of every
// picture are those of the block's one picture but for the file and the Variation.
TEST(ControlFiles, EveryPictureIsASourceNamingTheBlocksMasks) {
    ControlBlock b;
    b.kind = ControlKind::masked;
    b.bmpname = "15_000002.bmp";
    b.geometry = BlockGeometry{{.lat = 48, .lon = 11.5}, 4096, 0.0001, -0.0001};
    b.mask = {".", "15_000002.tif", 4096, 4096};
    b.destDir = "C:\\Tool\\bglcache";
    b.destBaseFileName = "15_17872_11360";
    const QStringList one = controlHead(b);
    b.water = MaskSource{".", "15_000002_water.tif", 4096, 4096};
    b.pictures = {{"15_000002.bmp", "March,April,May,June,July,August,September,October"},
                  {"15_000002_winter.bmp", "November"},
                  {"15_000002_night.bmp", "Night"}};
    const QStringList lines = controlHead(b);

    EXPECT_EQ(lines.mid(0, 4), (QStringList{"[Source]", "", "Type = MultiSource", "NumberOfSources = 5"}));
    const QStringList bitmapLines = one.mid(7, 14);  // Type = BMP .. SamplingMethod of the one picture
    for (int k = 0; k < 3; ++k) {
        const qsizetype at = lines.indexOf(QStringLiteral("[Source%1]").arg(k + 1));
        ASSERT_GE(at, 0);
        QStringList expected = bitmapLines;
        expected[2] = "SourceFile = \"" + b.pictures[k].bmpname + "\"";
        expected[4] = "Variation = " + b.pictures[k].variation;
        expected << "Channel_BlendMask = 4.0"
                 << "Channel_LandWaterMask = 5.0";
        EXPECT_EQ(lines.mid(at + 2, 16), expected) << k;
    }
    const qsizetype blend = lines.indexOf("[Source4]"), water = lines.indexOf("[Source5]");
    ASSERT_GT(blend, 0);
    ASSERT_GT(water, blend);
    EXPECT_EQ(lines.mid(blend + 2, 4),
              (QStringList{"Type = TIFF", "Layer = None", "SourceDir = \".\"", "SourceFile = 15_000002.tif"}));
    EXPECT_EQ(lines[water + 5], "SourceFile = 15_000002_water.tif");
    EXPECT_EQ(lines.mid(lines.size() - 4), one.mid(one.size() - 4));  // the destination

    // The one picture of a block without seasons keeps the file as it was.
    b.water.reset();
    b.pictures = {{"15_000002.bmp", "All"}};
    EXPECT_EQ(controlHead(b), one);
}

}  // namespace
}  // namespace ts
