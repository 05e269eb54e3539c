#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "cli_run.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

// --seasons and --night take the place of maps.ini's lines; the build says what the pictures cost.
TEST(CliSeasons, TheOptionsChooseThePicturesAndTheBuildSaysTheirDisk) {
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nBORDER=0\nSEASONS=spring");
    dir.write("Dot.kml",
              "<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>"
              "11.431,48.151 11.432,48.151 11.432,48.152 11.431,48.151"
              "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>");
    const test::ProgramRun run = test::runCli(dir, {"--seasons", "winter", "--night", dir.file("Dot.kml"), "build"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // An empty cache paints the block white: winter is the summer bitmap again, the night its own.
    // One night picture per block, 4096 x 4096 pixels of 3 bytes and the headers.
    const QRegularExpressionMatch said =
        QRegularExpression("Seasons and night: (\\d+) pictures beside the bitmaps in temp, (\\d+) MiB").match(run.out);
    ASSERT_TRUE(said.hasMatch()) << run.out.toStdString();
    const qint64 pictures = said.captured(1).toLongLong();
    EXPECT_EQ(pictures, QDir(dir.file("temp")).entryList({"*_night.bmp"}).size());
    EXPECT_EQ(said.captured(2).toLongLong(), (pictures * (54 + 4096LL * 4096 * 3) + (1 << 20) - 1) >> 20);
    const QByteArray control = dir.read("temp/15_000000.inf");
    EXPECT_TRUE(control.contains("Variation = Night\r\n"));
    EXPECT_FALSE(control.contains("April")) << "spring is maps.ini's, replaced by --seasons";

    const test::ProgramRun refused = test::runCli(dir, {"--seasons", "winter,summer", dir.file("Dot.kml")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("--seasons: \"summer\" is no season")) << refused.err.toStdString();
    EXPECT_TRUE(test::runCli(dir, {"--help"}).out.contains("--seasons LIST"));
}

}  // namespace
}  // namespace ts
