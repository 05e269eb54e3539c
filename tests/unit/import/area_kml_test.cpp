/*
 * Round-trips area rings through the KML writer and the polygon reader, checking that the text
 * ends lines with CR LF and escapes the name, that each ring returns with its placemark, hole flag
 * and points, and that box mode reads only the first coordinates element.
 */
#include <gtest/gtest.h>

#include "core/import/area_kml.h"
#include "core/import/kml_coordinates.h"
#include "core/import/kml_polygons.h"
#include "qt_print.h"

namespace ts {
namespace {

TEST(AreaKml, TheImportReadsBackThePolygonsAndTheBoxInCrLfLines) {
    // The points 11.5000000000001 and -0.00001 check that no digit is lost; the box below must
    // ignore the hole and the third ring, which lie outside the first.
    const AreaRings rings{{"x", false, {{11.4, 48.2}, {11.5000000000001, 48.2}, {11.5, 48.1}, {-0.00001, 48.1}}},
                          {"x", true, {{11.42, 48.18}, {11.44, 48.18}, {11.43, 48.16}}},
                          {"x", false, {{12, 47}, {12.1, 47}, {12.1, 46.9}}}};
    const QByteArray kml = areaKml("Isar & Loisach", rings);
    EXPECT_TRUE(kml.endsWith("</kml>\r\n"));
    // Equal counts mean every line feed follows a carriage return, so no bare line feed is
    // written.
    EXPECT_EQ(kml.count("\r\n"), kml.count('\n'));
    EXPECT_TRUE(kml.contains("<name>Isar &amp; Loisach</name>"));

    const KmlPolygons read = kmlPolygons(QString::fromUtf8(kml));
    ASSERT_FALSE(read.problem);
    ASSERT_EQ(read.rings.size(), 3u);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.rings[i].placemark, "Isar & Loisach");
        EXPECT_EQ(read.rings[i].hole, rings[i].hole);
        std::vector<GeoPoint> closed = rings[i].points;
        closed.push_back(closed.front());
        EXPECT_EQ(read.rings[i].points, closed);  // every digit kept, closed by the first point
    }
    // Box mode takes the first coordinates: the first outer ring.
    const auto box = coordinatesBox(characterData(*firstCoordinatesText(kml)).value());
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->west, -0.00001);
    EXPECT_DOUBLE_EQ(box->east, 11.5000000000001);
    EXPECT_DOUBLE_EQ(box->north, 48.2);
    EXPECT_DOUBLE_EQ(box->south, 48.1);
}

}  // namespace
}  // namespace ts
