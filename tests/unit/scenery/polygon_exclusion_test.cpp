/*
 * Writes an area's rings to the exclusion KML and checks its text: five classes each hold every
 * ring, closed and in the area's order, with holes as inner boundaries, and the import's KML
 * reader gets them back.
 */
#include <gtest/gtest.h>

#include "build_setup.h"
#include "core/app/paths.h"
#include "core/import/kml_polygons.h"
#include "core/scenery/exclusion_kml.h"
#include "qt_print.h"

namespace ts {
namespace {

TEST(PolygonExclusion, EveryClassHoldsTheAreasRingsWithTheirHoles) {
    test::BuildSetup b;
    const AreaRings rings{
        {"L", false, {{11.5, 48.2}, {11.55, 48.2}, {11.55, 48.15}, {11.6, 48.15}, {11.6, 48.1}, {11.5, 48.1}}},
        {"L", true, {{11.51, 48.12}, {11.52, 48.12}, {11.52, 48.11}, {11.51, 48.12}}},
        {"West", false, {{-0.5, -1.25}, {-0.25, -1.25}, {-0.25, -1.5}}},
    };
    exclusionkml(Paths(b.dir.path()), "Demo", rings);
    const QByteArray content = b.dir.read("Demo_Exc.kml");
    const QStringList lines = test::crlfLines(content);
    EXPECT_EQ(lines.front(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(lines.filter("<description>Exclude__Roads</description></Placemark>").size(), 2);
    // One hole in the area gives one inner boundary per class, five in all.
    EXPECT_EQ(lines.filter("<innerBoundaryIs>").size(), 5);
    // Each ring closed, in the order the area gives them, class by class.
    EXPECT_EQ(
        lines.filter("11.5,48.2,0 11.55,48.2,0 11.55,48.15,0 11.6,48.15,0 11.6,48.1,0 11.5,48.1,0 11.5,48.2,0").size(),
        5);
    EXPECT_EQ(lines.filter("-0.5,-1.25,0 -0.25,-1.25,0 -0.25,-1.5,0 -0.5,-1.25,0").size(), 5);

    // Read back as the import reads polygons: the same rings five times.
    const KmlPolygons read = kmlPolygons(QString::fromUtf8(content));
    ASSERT_FALSE(read.problem);
    ASSERT_EQ(read.rings.size(), 15u);
    for (int c = 0; c < 5; ++c) {
        EXPECT_FALSE(read.rings[3 * c].hole);
        EXPECT_TRUE(read.rings[3 * c + 1].hole);
        // The hole is given already closed, so it comes back with its four points unchanged.
        EXPECT_EQ(read.rings[3 * c + 1].points, rings[1].points);
        // The open three-point West ring comes back with its closing point added.
        EXPECT_EQ(read.rings[3 * c + 2].points.size(), 4u);
        // Rings are read under the exclusion file's own placemark name, not under "L" or "West".
        EXPECT_EQ(read.rings[3 * c].placemark, "Demo_Exc");
    }
}

}  // namespace
}  // namespace ts
