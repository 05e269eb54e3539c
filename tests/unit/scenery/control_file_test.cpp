#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "build_setup.h"
#include "core/app/paths.h"
#include "core/geo/tile_math.h"
#include "core/scenery/block_inf.h"
#include "core/scenery/border_inf.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/control_lines.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

// The block geometry as the build computes it: the top-left corner in lon/lat and the pixel
// size of a bitmap of `pixels` pixels across `tiles` tiles.
void placeBlock(JobState& s, std::int16_t zoom, std::int32_t x, std::int32_t y, int tiles, double pixels) {
    s.zoom = zoom;
    latlonfromtile(s, x + tiles, y + tiles, zoom);
    s.xdim = s.lon;
    s.ydim = s.lat;
    latlonfromtile(s, x, y, zoom);
    s.xdim = (s.xdim - s.lon) / pixels;
    s.ydim = (s.ydim - s.lat) / pixels;
}

struct ControlCase {
    const char* fixture;
    std::function<void(BuildSetup&)> write;
};

TEST(ControlFiles, LineByLine) {
    const ControlCase cases[] = {
        {"block_single.inf",
         [](BuildSetup& b) {
             b.state.blockno = 3;
             b.state.bmpname = "15_000003.bmp";
             b.state.mosaicsize = 2048;
             placeBlock(b.state, 15, 17872, 11360, 8, 4096);
             writeblockinf(b.state, b.host, b.runner, 17872, 11360);
         }},
        {"block_west.inf",  // west of Greenwich: one space, then the minus sign
         [](BuildSetup& b) {
             b.state.bmpname = "15_000000.bmp";
             b.state.mosaicsize = 2048;
             placeBlock(b.state, 15, 16000, 10880, 8, 4096);
             writeblockinf(b.state, b.host, b.runner, 16000, 10880);
         }},
        {"block_zoom16.inf",  // zoom 16 shares zoom 15's level of detail
         [](BuildSetup& b) {
             b.state.blockno = 5;
             b.state.bmpname = "16_000005.bmp";
             b.state.mosaicsize = 4096;
             placeBlock(b.state, 16, 35744, 22720, 16, 4096);
             writeblockinf(b.state, b.host, b.runner, 35744, 22720);
         }},
        {"block_masked_shifted.inf",  // mask mode; both latitude lines raised by 2 pixels
         [](BuildSetup& b) {
             b.host.maskChecked = true;
             b.state.deltalatpixel = 2;
             b.state.zoom = 15;
             b.state.blockno = 7;
             b.state.bmpname = "15_000007.bmp";
             b.state.mosaicsize = 2048;
             b.state.lon = 11.5;
             b.state.lat = 48;
             b.state.xdim = 0.0001;
             b.state.ydim = -0.0001;
             writeblockinf(b.state, b.host, b.runner, 17872, 11360);
         }},
        {"border_corner.inf",  // an edge-ring corner block: no shift even with deltalatpixel
         [](BuildSetup& b) {
             b.state.deltalatpixel = 2;
             b.state.blockno = 60;
             b.state.bmpname = "13_000060.bmp";
             b.state.mosaicsize = 512;
             b.state.borderpass = 1;
             placeBlock(b.state, 13, 4465, 2837, 1, 512);
             writeborderinf(b.state, 4465, 2837, "LO.tif");
         }},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        BuildSetup b;
        c.write(b);
        const QString name = QString::fromLatin1(c.fixture);
        const QString infname = b.state.infname;
        EXPECT_EQ(infname.left(9), b.state.bmpname.left(9));
        EXPECT_EQ(b.lines("temp/" + infname), test::fixture(name, b.dir.path()));
    }
}

TEST(ControlFiles, BlockWriterCopiesTheMaskAndAdjustsTheBitmapInBothModes) {
    for (bool mask : {false, true}) {
        BuildSetup b;
        b.host.maskChecked = mask;
        b.state.blockno = 12;
        b.state.bmpname = "15_000012.bmp";
        b.state.mosaicsize = 2048;
        placeBlock(b.state, 15, 17872, 11360, 8, 4096);
        const double lat = b.state.lat;
        writeblockinf(b.state, b.host, b.runner, 17872, 11360);

        EXPECT_EQ(b.state.infname, "15_000012.inf");
        EXPECT_EQ(b.state.lat, lat);  // no shift without deltalatpixel
        EXPECT_EQ(b.dir.read("temp/15_000012.tif"), b.dir.read("source/maske.tif")) << "mask mode " << mask;
        ASSERT_EQ(b.runner.calls.size(), 1u);
        const Paths paths(b.dir.path());
        EXPECT_EQ(b.runner.calls[0], adjustCommand(paths, "15_000012.bmp"));
    }
}

TEST(ControlFiles, BlockWriterInTheEdgeRingNamesTheBorderFile) {
    BuildSetup b;
    b.state.borderpass = 2;
    b.state.blockno = 70;
    b.state.bmpname = "13_000070.bmp";
    b.state.mosaicsize = 512;
    placeBlock(b.state, 13, 4470, 2840, 1, 512);
    writeblockinf(b.state, b.host, b.runner, 4470, 2840);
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
        JobState s;
        s.zoom = c.zoom;
        s.compression = 85;
        const QStringList tail = controlTail(s, ControlKind::single, 1, 2);
        EXPECT_EQ(tail.last(), QString::fromLatin1(c.last)) << "zoom " << c.zoom;
        EXPECT_EQ(tail.size(), c.zoom >= 13 && c.zoom <= 16 ? 4 : 3);
    }
}

TEST(ControlFiles, WritersFailOnAMissingTempDirectoryOrMask) {
    {
        BuildSetup b;
        QDir(b.dir.file("temp")).removeRecursively();
        b.state.zoom = 13;
        try {
            writeborderinf(b.state, 1, 2, "L.tif");
            ADD_FAILURE() << "no failure";
        } catch (const BuildFailure& failure) {
            EXPECT_TRUE(failure.cause.contains(b.dir.file("temp") + separator() + "13_000000.inf"))
                << qPrintable(failure.cause);
        }
    }
    {
        BuildSetup b;
        QFile::remove(b.dir.file("source/maske.tif"));
        b.state.zoom = 15;
        try {
            writeblockinf(b.state, b.host, b.runner, 1, 2);
            ADD_FAILURE() << "no failure";
        } catch (const BuildFailure& failure) {
            EXPECT_TRUE(failure.cause.contains("maske.tif")) << qPrintable(failure.cause);
        }
        EXPECT_TRUE(b.runner.calls.empty());
        EXPECT_FALSE(b.exists("temp/15_000000.inf"));
    }
}

}  // namespace
}  // namespace ts
