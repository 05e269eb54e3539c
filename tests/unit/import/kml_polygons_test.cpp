/*
 * Tests kmlPolygons and polygon mode in selectKml. kmlPolygons parses KML text into rings, each
 * carrying its placemark's name, a hole flag and its points, or else a problem that names the
 * placemark or the line. In polygon mode, selectKml writes the box around all polygons into the
 * corner fields and keeps the rings in state.area. Helpers build Polygon elements and a namespaced
 * Document around them. The fixture writes each text to Area.kml in a temporary directory, and
 * test::RecordingHost records the fields and messages.
 */
#include "core/import/kml_polygons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/import/kml_import.h"
#include "core/shell/commands.h"
#include "qt_print.h"
#include "recording_host.h"

namespace ts {
namespace {

// The outer boundary comes first, then one innerBoundaryIs for each hole, in the order given.
QString polygon(const char* outer, std::initializer_list<const char*> holes = {}) {
    QString text = QStringLiteral(
                       "<Polygon><outerBoundaryIs><LinearRing><coordinates>%1</coordinates>"
                       "</LinearRing></outerBoundaryIs>")
                       .arg(QLatin1StringView(outer));
    for (const char* hole : holes) {
        text += QStringLiteral(
                    "<innerBoundaryIs><LinearRing><coordinates>%1</coordinates></LinearRing>"
                    "</innerBoundaryIs>")
                    .arg(QLatin1StringView(hole));
    }
    return text + QStringLiteral("</Polygon>");
}

QString document(const QString& body) {
    // The document uses the KML default namespace; the prefix test below shows that prefixed tags
    // read the same way.
    return QStringLiteral(
               "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
               "<name>Doc</name>%1</Document></kml>")
        .arg(body);
}

// square is closed, five points of three values with altitude 0; hole is closed with four points
// and no altitude; eastSquare is three open points.
const char* const square = "11.5,48.2,0 11.6,48.2,0 11.6,48.1,0 11.5,48.1,0 11.5,48.2,0";
const char* const hole = "11.52,48.18 11.54,48.18 11.54,48.16 11.52,48.18";
const char* const eastSquare = "11.7,48.2 11.8,48.2 11.8,48.1";

TEST(KmlPolygons, ReadsEveryPolygonWithItsHolesAndPlacemark) {
    const QString kml =
        document(QStringLiteral(
                     "<Placemark><name>First</name>%1</Placemark>"
                     "<Folder><Placemark><description>x</description><MultiGeometry>%2%3"
                     "<LineString><coordinates>1,2 3,4</coordinates></LineString></MultiGeometry></Placemark></Folder>"
                     "<Placemark><name>Point</name><Point><coordinates>1,2</coordinates></Point></Placemark>")
                     .arg(polygon(square, {hole}), polygon(eastSquare), polygon(square)));
    // The expected rings in order: First's outer ring and its hole, then eastSquare and square
    // from the second placemark's MultiGeometry. The LineString and the Point give none, and the
    // placemark inside the Folder still counts as the second.
    const KmlPolygons read = kmlPolygons(kml);
    ASSERT_EQ(read.problem.value_or(""), "");
    ASSERT_EQ(read.rings.size(), 4u);
    EXPECT_EQ(read.rings[0].placemark, "First");
    EXPECT_FALSE(read.rings[0].hole);
    EXPECT_EQ(read.rings[0].points.size(), 5u);
    // The altitude is dropped, leaving longitude and latitude.
    EXPECT_EQ(read.rings[0].points[1], (GeoPoint{11.6, 48.2}));
    EXPECT_TRUE(read.rings[1].hole);
    // Points are kept as given: the hole keeps its closing repetition, and eastSquare keeps its
    // three open points.
    EXPECT_EQ(read.rings[1].points.size(), 4u);
    // A placemark without a name is named by its number.
    EXPECT_EQ(read.rings[2].placemark, "placemark 2");
    EXPECT_EQ(read.rings[2].points.back(), (GeoPoint{11.8, 48.1}));
    EXPECT_EQ(read.rings[3].placemark, "placemark 2");
}

TEST(KmlPolygons, PrefixesCaseAndCharacterDataAreReadAsTheBoxReaderReadsThem) {
    // A prefix on every tag, mixed letter case in the tag names, and coordinates split over CDATA,
    // a comment and plain text.
    const QString kml = QStringLiteral(
        "<k:kml><k:Placemark><k:NAME>P</k:NAME><k:polygon><k:OuterBoundaryIs><k:LinearRing><k:coordinates>"
        "<![CDATA[1,1 2,1]]><!-- c --> 2,2</k:coordinates></k:LinearRing></k:OuterBoundaryIs></k:polygon>"
        "</k:Placemark></k:kml>");
    const KmlPolygons read = kmlPolygons(kml);
    ASSERT_FALSE(read.problem);
    ASSERT_EQ(read.rings.size(), 1u);
    EXPECT_EQ(read.rings[0].placemark, "P");
    // The CDATA points and the plain point join into one list, and the comment adds nothing.
    EXPECT_EQ(read.rings[0].points, (std::vector<GeoPoint>{{1, 1}, {2, 1}, {2, 2}}));
}

TEST(KmlPolygons, ProblemsNameThePlacemark) {
    struct Case {
        QString kml;
        const char* problem;
    };
    // An unreadable number, a polygon with only an inner boundary, and XML whose tags do not
    // match, reported with its line and the parser's message.
    const Case cases[] = {
        {document(QStringLiteral("<Placemark><name>Bad</name>%1</Placemark>").arg(polygon("1,2 x,3 4,5"))),
         "Placemark \"Bad\": the coordinates of a boundary cannot be read"},
        {document(QStringLiteral("<Placemark><name>Holey</name><Polygon><innerBoundaryIs><LinearRing><coordinates>"
                                 "1,1 2,1 2,2</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>")),
         "Placemark \"Holey\": a polygon needs one outer boundary"},
        {QStringLiteral("<kml><Placemark></kml>"), "line 1: Opening and ending tag mismatch."},
    };
    for (const Case& c : cases) {
        const KmlPolygons read = kmlPolygons(c.kml);
        // A problem yields no rings at all.
        EXPECT_TRUE(read.rings.empty());
        EXPECT_EQ(read.problem.value_or(""), QString::fromUtf8(c.problem));
    }
    // A document without placemarks is not a problem.
    EXPECT_FALSE(kmlPolygons(document("")).problem);
}

class PolygonImportTest : public ::testing::Test {
protected:
    QString write(const QString& content) {
        const QString path = dir.filePath("Area.kml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The text is written as UTF-8.
        file.write(content.toUtf8());
        return path;
    }
    QTemporaryDir dir;
    JobState state;
    test::RecordingHost host;
};

TEST_F(PolygonImportTest, PolygonModeTakesTheBoxOfEveryPolygonAndKeepsTheRings) {
    state.polygonmode = true;
    // The first placemark holds only a Point, so box mode and polygon mode read different
    // coordinates from the same file.
    const QString kml = document(QStringLiteral("<Placemark><name>Pt</name><Point><coordinates>1,2</coordinates>"
                                                "</Point></Placemark><Placemark>%1%2</Placemark>")
                                     .arg(polygon(square), polygon(eastSquare)));
    ASSERT_TRUE(selectKml(state, host, write(kml)));
    EXPECT_TRUE(host.messages.empty());
    // The box spans both polygons: west 11.5 from square, east 11.8 from eastSquare.
    EXPECT_EQ(host.text(Field::Text1), "11.5");
    EXPECT_EQ(host.text(Field::Text3), "11.8");
    // Two rings, one for each polygon; areacorners keeps the same four texts the fields show.
    EXPECT_EQ(state.area.size(), 2u);
    EXPECT_EQ(state.areacorners, (QStringList{"11.5", "48.2", "11.8", "48.1"}));

    // Box mode reads the first coordinates, a point here, and keeps no rings.
    state.polygonmode = false;
    // In box mode the first coordinates element is the Point at 1,2, and the rings of the earlier
    // import are cleared.
    ASSERT_TRUE(selectKml(state, host, write(kml)));
    EXPECT_EQ(host.text(Field::Text1), "1");
    EXPECT_TRUE(state.area.empty());
}

TEST_F(PolygonImportTest, AFileWithoutPolygonsGivesItsBoxSaidOnce) {
    state.polygonmode = true;
    ASSERT_TRUE(selectKml(state, host,
                          write(document("<Placemark><LineString><coordinates>11.5,48.2 11.6,48.1"
                                         "</coordinates></LineString></Placemark>"))));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The file holds no polygon: its box is the area, as in box mode.");
    EXPECT_EQ(host.text(Field::Text1), "11.5");
    EXPECT_TRUE(state.area.empty());

    // Without coordinates either, only the refusal is said, not the box it never had.
    host.messages.clear();
    // This file has neither polygons nor coordinates, so it is refused with the box-mode message
    // alone.
    EXPECT_FALSE(selectKml(state, host, write(document("<Placemark><name>none</name></Placemark>"))));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].text.startsWith("File don't contain valid coordinates"))
        << host.messages[0].text.toStdString();
}

TEST_F(PolygonImportTest, AnAreaTooLargeToHoldItsTilesIsRefused) {
    state.polygonmode = true;
    // A 50-degree triangle exceeds the polygon-mode limit; the 5-degree one below stays within it.
    EXPECT_FALSE(selectKml(
        state, host, write(document(QStringLiteral("<Placemark>%1</Placemark>").arg(polygon("0,0 50,0 50,50 0,0"))))));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The area is too large for polygon mode: draw it in parts, or use box mode.");
    EXPECT_TRUE(selectKml(
        state, host, write(document(QStringLiteral("<Placemark>%1</Placemark>").arg(polygon("0,0 5,0 5,5 0,0"))))));
}

TEST_F(PolygonImportTest, ABadRingIsRefusedAndTheFieldsStay) {
    state.polygonmode = true;
    // A preset value that the refused import must leave in place.
    host.texts[Field::Text1] = "7";
    // Taken in order, the corners 11.5,48.2 then 11.6,48.1 then 11.6,48.2 then 11.5,48.1 make
    // edges that cross.
    const QString kml = document(QStringLiteral("<Placemark><name>Tie</name>%1</Placemark>")
                                     .arg(polygon("11.5,48.2 11.6,48.1 11.6,48.2 11.5,48.1")));
    EXPECT_FALSE(selectKml(state, host, write(kml)));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Placemark \"Tie\": a boundary crosses or touches itself");
    EXPECT_EQ(host.messages[0].title, "Error");
    EXPECT_EQ(host.text(Field::Text1), "7");
}

}  // namespace
}  // namespace ts
