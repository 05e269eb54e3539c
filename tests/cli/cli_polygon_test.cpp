/*
 * Checks how the area mode and the feather width decide the tile count for an L-shaped polygon,
 * taken from command-line options and from maps.ini.
 */
#include <gtest/gtest.h>

#include "cli_run.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

const QByteArray lShape =
    "<kml><Placemark><name>L</name><Polygon><outerBoundaryIs><LinearRing><coordinates>"
    "11.43,48.2 11.47,48.2 11.47,48.18 11.53,48.18 11.53,48.15 11.43,48.15 11.43,48.2"
    "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>";

TEST(CliPolygon, TheModeAndTheFeatherComeFromMapsIniOrTheOptions) {
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nBORDER=0");
    dir.write("L.kml", lShape);
    const QString kml = dir.file("L.kml");
    // Runs the count step on the L with the given options placed before the KML path, and returns
    // the printed number; a non-number reads as 0.
    const auto count = [&](const QStringList& options) {
        const test::ProgramRun run = test::runCli(dir, options + QStringList{kml});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.trimmed().toInt();
    };
    const int box = count({});
    const int polygon = count({"--polygon"});
    // Polygon mode must count fewer tiles than the box around the same L, because the cut-out
    // corner drops tiles.
    EXPECT_EQ(box, 16 * 16);  // two by two blocks: the box snaps to rounded whole blocks
    EXPECT_LT(polygon, box);
    // A zero feather counts fewer tiles than the default, so the default feather adds tiles around
    // the edge.
    EXPECT_LT(count({"--polygon", "--feather", "0"}), polygon);
    // Without a KML file the area is the corners' box, in either mode.
    const QStringList corners{"--corners=11.43,48.2,11.53,48.15"};
    EXPECT_EQ(test::runCli(dir, QStringList{"--polygon"} + corners).out, test::runCli(dir, corners).out);

    // The CRLF maps.ini now asks for polygon mode with no feather and a border of 2. The count
    // must match the options-only run, and the border is dropped with one notice.
    dir.write("maps.ini",
              "SERVICE=google.com VERSION=v\r\nCOMPRESSION=85\r\nBORDER=2\r\nAREA=polygon\r\nFEATHER=0\r\n");
    const test::ProgramRun bordered = test::runCli(dir, {kml});
    EXPECT_EQ(bordered.out.trimmed().toInt(), count({"--polygon", "--feather", "0"}));
    EXPECT_EQ(bordered.err, "Polygon mode: the border width is ignored; the feathered edge takes its place.\n");
    EXPECT_GT(count({"--box"}), box);  // the border's frame and rings are back

    // The feather range ends at 2048, so 2049 is refused with exit code 2.
    const test::ProgramRun refused = test::runCli(dir, {"--feather", "2049", kml});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("--feather takes a number 0..2048, not \"2049\"")) << refused.err.toStdString();
}

}  // namespace
}  // namespace ts
