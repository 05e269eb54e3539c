// The water files: KML, GeoJSON and OpenStreetMap extracts (XML and PBF, the PBF made here with
// libosmium's writer), read into the same rings and masks, cut to the run's ground, refused with
// the file and the place when they are wrong.
#include "core/import/water_sources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/io/xml_input.hpp>

#include "core/geo/area_polygon.h"
#include "core/scenery/water_mask.h"
#include "zoom15_point.h"

namespace ts {
namespace {

using test::geoOf;

// Block (17424, 11360) of zoom 15 and its ground in pixels.
constexpr double B = 17424 * 256.0, C = 11360 * 256.0;

// A point of the block in pixels as an OpenStreetMap extract can hold it: 7 decimals.
GeoPoint at(double x, double y) {
    // geoOf converts zoom-15 pixel positions to degrees; x and y are offsets from the block's
    // corner.
    const GeoPoint p = geoOf(B + x, C + y);
    // Rounding to seven decimals matches what degrees() prints, so the rings read back from KML,
    // GeoJSON and the extracts carry the same values and the same fingerprint.
    return {std::round(p.lon * 1e7) / 1e7, std::round(p.lat * 1e7) / 1e7};
}

QString degrees(double v) { return QString::number(v, 'f', 7); }

// The corners run top-left, top-right, bottom-right, bottom-left in pixel terms, and the ring is
// left open.
std::vector<GeoPoint> square(double l, double t, double r, double b) {
    return {at(l, t), at(r, t), at(r, b), at(l, b)};
}

// The lake: (200, 200) to (1200, 1200) with an island (600, 600) to (800, 800).
const std::vector<GeoPoint> lake = square(200, 200, 1200, 1200);
const std::vector<GeoPoint> island = square(600, 600, 800, 800);

QString kmlRing(const std::vector<GeoPoint>& ring) {
    QString text;
    // i runs up to ring.size(), and i % ring.size() wraps back to the first point, so the written
    // ring is closed: four corners give five positions.
    for (std::size_t i = 0; i <= ring.size(); ++i) {
        const GeoPoint& p = ring[i % ring.size()];
        // Each position ends with altitude 0 and a blank, which separates it from the next.
        text += degrees(p.lon) + "," + degrees(p.lat) + ",0 ";
    }
    return text;
}

QString jsonRing(const std::vector<GeoPoint>& ring) {
    QStringList points;
    // The same closure as kmlRing, written as a GeoJSON array of [longitude, latitude] pairs.
    for (std::size_t i = 0; i <= ring.size(); ++i) {
        const GeoPoint& p = ring[i % ring.size()];
        points << "[" + degrees(p.lon) + ", " + degrees(p.lat) + "]";
    }
    return "[" + points.join(", ") + "]";
}

// An OpenStreetMap extract: nodes numbered from `firstNode` for each ring, one closed way each.
struct OsmText {
    // The three parts are assembled separately, so that text() can place all nodes before the ways
    // and the ways before the relations.
    QString nodes, ways, relations;
    long long nextNode = 1;
    // A way through the points (closed when `closed`), with its tags; returns nothing.
    void way(long long id, const std::vector<GeoPoint>& points, const QString& tags = {}, bool closed = true) {
        // The first node is remembered so that a closed way can end with a second reference to it;
        // every point gets a new node id, even at a position another way already uses.
        const long long first = nextNode;
        ways += QStringLiteral("  <way id=\"%1\" version=\"1\">\n").arg(id);
        for (const GeoPoint& p : points) {
            nodes += QStringLiteral("  <node id=\"%1\" version=\"1\" lat=\"%2\" lon=\"%3\"/>\n")
                         .arg(nextNode)
                         .arg(degrees(p.lat), degrees(p.lon));
            ways += QStringLiteral("    <nd ref=\"%1\"/>\n").arg(nextNode++);
        }
        if (closed) ways += QStringLiteral("    <nd ref=\"%1\"/>\n").arg(first);
        ways += tags + "  </way>\n";
    }
    QString text() const {
        // The order nodes, ways, relations is the order an OpenStreetMap extract lists its
        // objects.
        return "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n" + nodes + ways +
               relations + "</osm>\n";
    }
};

const QString waterTag = "    <tag k=\"natural\" v=\"water\"/>\n";

QString lakeOsm() {
    OsmText osm;
    // The two ways carry no tags, so they count as water only through the multipolygon relation
    // below.
    osm.way(10, lake);
    osm.way(11, island);
    osm.relations =
        "  <relation id=\"1\" version=\"1\">\n"
        "    <member type=\"way\" ref=\"10\" role=\"outer\"/>\n"
        "    <member type=\"way\" ref=\"11\" role=\"inner\"/>\n"
        "    <tag k=\"type\" v=\"multipolygon\"/>\n" +
        waterTag + "  </relation>\n";
    return osm.text();
}

class WaterFiles : public ::testing::Test {
public:
    QString write(const QString& name, const QString& text) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }
    // The extract as PBF, converted from its XML by libosmium.
    QString pbf(const QString& name, const QString& xml) {
        // The XML is first written as name.osm; libosmium reads it and writes name.osm.pbf, taking
        // the output format from the file suffix.
        const QString source = write(name + ".osm", xml);
        const QString path = dir.filePath(name + ".osm.pbf");
        osmium::io::Reader reader{source.toStdString()};
        // overwrite::allow lets a repeated name replace an earlier file.
        osmium::io::Writer writer{path.toStdString(), osmium::io::overwrite::allow};
        while (osmium::memory::Buffer buffer = reader.read()) writer(std::move(buffer));
        // The writer is closed before returning, so the PBF file is complete when it is read.
        writer.close();
        reader.close();
        return path;
    }
    // The ground of the block and its neighbours.
    GeoBox box() const {
        GeoBox b;
        // The ground reaches 2048 pixels beyond the block's 2048-pixel square on every side: from
        // -2048 to 4096 in both directions.
        b.add(geoOf(B - 2048, C - 2048));
        b.add(geoOf(B + 4096, C + 4096));
        return b;
    }
    QImage mask(const WaterLoad& load) const {
        // The mask covers the block's square at one mask pixel per zoom-15 pixel, so mask pixel
        // (x, y) is the point at(x, y).
        return waterMask(AreaShape(load.water.rings, 15), 4, {B, C, B + 2048, C + 2048}, 2048);
    }
    QTemporaryDir dir;
};

TEST_F(WaterFiles, TheSameLakeInEveryKindOfFileGivesTheSameMask) {
    const QString kml = write("lake.kml",
                              "<kml><Document><Placemark><name>Lake</name><Polygon>"
                              "<outerBoundaryIs><LinearRing><coordinates>" +
                                  kmlRing(lake) +
                                  "</coordinates></LinearRing></outerBoundaryIs>"
                                  "<innerBoundaryIs><LinearRing><coordinates>" +
                                  kmlRing(island) +
                                  "</coordinates></LinearRing></innerBoundaryIs>"
                                  "</Polygon></Placemark></Document></kml>");
    const QString geojson = write("lake.geojson",
                                  "{\"type\": \"FeatureCollection\", \"features\": [{\"type\": \"Feature\", "
                                  "\"properties\": {\"name\": \"Lake\"}, \"geometry\": {\"type\": \"Polygon\", "
                                  "\"coordinates\": [" +
                                      jsonRing(lake) + ", " + jsonRing(island) + "]}}]}");
    const QString osm = write("lake.osm", lakeOsm());
    const QString osmPbf = pbf("lake", lakeOsm());

    // The KML result is the reference that the other three files must match.
    const WaterLoad reference = loadWater({kml}, box());
    ASSERT_FALSE(reference.problem) << qPrintable(*reference.problem);
    ASSERT_EQ(reference.water.rings.size(), 2u);
    EXPECT_TRUE(reference.notices.isEmpty());
    const QImage expected = mask(reference);
    const auto value = [&](int x, int y) { return qGray(expected.pixel(x, y)); };
    // A water pixel is 0 and a land pixel is 255.
    EXPECT_EQ(value(300, 300), 0);     // the lake
    EXPECT_EQ(value(700, 700), 255);   // the island
    EXPECT_EQ(value(1800, 300), 255);  // far land
    for (const QString& file : {geojson, osm, osmPbf}) {
        SCOPED_TRACE(file.toStdString());
        const WaterLoad load = loadWater({file}, box());
        ASSERT_FALSE(load.problem) << qPrintable(*load.problem);
        ASSERT_EQ(load.water.rings.size(), 2u);
        EXPECT_FALSE(load.water.rings[0].hole);
        EXPECT_TRUE(load.water.rings[1].hole);
        // Equal fingerprints show that each format gave the same rings.
        EXPECT_EQ(load.water.fingerprint, reference.water.fingerprint);
        EXPECT_EQ(mask(load), expected);
    }
}

TEST_F(WaterFiles, AMultipolygonOfTwoOuterRingsAndAnIslandAndTheTaggedWays) {
    OsmText osm;
    // Outer ring A in two ways that meet end to end (the second runs backwards), outer ring B with
    // an island, a reservoir way, and what is not water: a road, an open water way.
    const std::vector<GeoPoint> a = square(100, 100, 500, 500);
    // Way 20 is open, running a[0], a[1], a[2]; way 21 below closes the square.
    osm.way(20, {a[0], a[1], a[2]}, {}, false);
    // Way 20 added three nodes, so nextNode - 3 is its first id and nextNode - 1 its last:
    // starting from 1, these are 1 and 3, and nextNode is 4.
    const long long joinA = osm.nextNode - 3;  // the first node of way 20
    const long long joinC = osm.nextNode - 1;  // its last
    osm.ways += "";
    // Node 900 is the fourth corner, with an id outside the counter's run.
    osm.nodes += QStringLiteral("  <node id=\"%1\" version=\"1\" lat=\"%2\" lon=\"%3\"/>\n")
                     .arg(900)
                     .arg(degrees(a[3].lat), degrees(a[3].lon));
    // Way 21 goes from way 20's first node through node 900 to its last node, so the two ways
    // share both ends and together close a[0] to a[3].
    osm.ways += QStringLiteral(
                    "  <way id=\"21\" version=\"1\">\n    <nd ref=\"%1\"/>\n    <nd ref=\"900\"/>\n"
                    "    <nd ref=\"%2\"/>\n  </way>\n")
                    .arg(joinA)
                    .arg(joinC);
    osm.way(22, square(1000, 1000, 1800, 1800));
    // Way 23 lies inside way 22 and is the relation's island.
    osm.way(23, square(1200, 1200, 1400, 1400));
    // A closed way tagged as a reservoir is read as water of its own.
    osm.way(30, square(100, 1500, 300, 1700), "    <tag k=\"landuse\" v=\"reservoir\"/>\n");
    osm.way(31, square(600, 100, 900, 300), "    <tag k=\"highway\" v=\"residential\"/>\n");
    osm.way(32, square(600, 600, 900, 900), waterTag, false);
    // The members are listed out of order, with the inner way between the outer ones and way 21
    // last, so the reader must sort by role and join the ways itself.
    osm.relations =
        "  <relation id=\"7\" version=\"1\">\n"
        "    <member type=\"way\" ref=\"20\" role=\"outer\"/>\n"
        "    <member type=\"way\" ref=\"23\" role=\"inner\"/>\n"
        "    <member type=\"way\" ref=\"22\" role=\"outer\"/>\n"
        "    <member type=\"way\" ref=\"21\" role=\"outer\"/>\n"
        "    <tag k=\"type\" v=\"multipolygon\"/>\n    <tag k=\"waterway\" v=\"riverbank\"/>\n"
        "  </relation>\n";
    const WaterLoad load = loadWater({pbf("relation", osm.text())}, box());
    ASSERT_FALSE(load.problem) << qPrintable(*load.problem);
    ASSERT_EQ(load.water.rings.size(), 4u);
    // The tagged way comes first, then the relation's rings: outer A, outer B and its island.
    EXPECT_EQ(load.water.rings[0].placemark, "way 30");
    // The relation's rings: each outer ring followed by the island it holds.
    const auto isOuter = [](const AreaRing& r) { return !r.hole; };
    EXPECT_EQ(std::count_if(load.water.rings.begin(), load.water.rings.end(), isOuter), 3);
    EXPECT_EQ(load.water.rings[3].placemark, "relation 7");
    EXPECT_TRUE(load.water.rings[3].hole);

    const QImage m = mask(load);
    const auto value = [&](int x, int y) { return qGray(m.pixel(x, y)); };
    EXPECT_EQ(value(300, 300), 0);      // outer ring A, joined from two ways
    EXPECT_EQ(value(1100, 1100), 0);    // outer ring B
    EXPECT_EQ(value(1300, 1300), 255);  // its island
    EXPECT_EQ(value(200, 1600), 0);     // the reservoir
    EXPECT_EQ(value(750, 200), 255);    // the road is land
    EXPECT_EQ(value(750, 750), 255);    // so is the inside of an open water way
}

TEST_F(WaterFiles, KeepsWhatReachesTheGroundAndSaysWhenAFileHasNoneOrLacksParts) {
    OsmText far;
    // About 100000 pixels east of the block, far outside the ground; the way closes back to its
    // first point.
    far.way(40, {geoOf(B + 100000, C), geoOf(B + 101000, C), geoOf(B + 101000, C + 1000)}, waterTag);
    const QString farFile = write("far.osm", far.text());
    const WaterLoad load = loadWater({farFile}, box());
    ASSERT_FALSE(load.problem);
    EXPECT_TRUE(load.water.rings.empty());
    EXPECT_EQ(load.notices, QStringList{"Water file " + farFile + " has no water within the area"});

    // A relation whose inner way the extract lacks, beside a whole lake.
    OsmText cut;
    // Way 10 is tagged as water on its own and is also the outer member of relation 2, whose inner
    // way 99 is not in the extract.
    cut.way(10, lake, waterTag);
    cut.relations =
        "  <relation id=\"2\" version=\"1\">\n    <member type=\"way\" ref=\"10\" role=\"outer\"/>\n"
        "    <member type=\"way\" ref=\"99\" role=\"inner\"/>\n    <tag k=\"type\" v=\"multipolygon\"/>\n" +
        waterTag + "  </relation>\n";
    const QString cutFile = write("cut.osm", cut.text());
    const WaterLoad partial = loadWater({cutFile}, box());
    ASSERT_FALSE(partial.problem);
    EXPECT_TRUE(partial.water.rings.empty());  // the way is the relation's, which is left out
    // Two notices, in this order: the count of cut-off features, then the absence of water within
    // the area.
    EXPECT_EQ(partial.notices,
              (QStringList{"Water file " + cutFile + ": 1 water features cut off by the extract's edge are left out",
                           "Water file " + cutFile + " has no water within the area"}));
}

TEST_F(WaterFiles, RefusesAFileNamingItAndWhereItIsWrong) {
    OsmText bow;
    // The corners in this order make edges that cross.
    bow.way(5, {at(0, 0), at(500, 500), at(500, 0), at(0, 500)}, waterTag);
    const struct {
        const char* name;
        QString text;
        QString fault;  // after "Water file PATH: "
    } cases[] = {
        {"lakes.txt", "x", "not a water file (.kml, .geojson, .json, .osm or .osm.pbf)"},
        {"broken.kml", "<kml>\n<Placemark>\n</kml>", "line 3: "},
        {"bow.kml",
         "<kml><Placemark><name>Bow</name><Polygon><outerBoundaryIs><LinearRing><coordinates>" +
             kmlRing({at(0, 0), at(500, 500), at(500, 0), at(0, 500)}) +
             "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>",
         "Placemark \"Bow\": a boundary crosses or touches itself"},
        {"broken.geojson", "{\"type\": \"Feature\",\n \"geometry\": }", "line 2: "},
        {"points.geojson",
         "{\"type\": \"FeatureCollection\", \"features\": [{\"type\": \"Feature\", \"geometry\": {\"type\": "
         "\"Polygon\", \"coordinates\": [[1, 2], [3, 4]]}}]}",
         "feature 1: the coordinates of a polygon are not rings of [longitude, latitude] positions"},
        {"broken.osm", "<?xml version='1.0'?>\n<osm version=\"0.6\">\n<node id=\"1\" lat=\"1\" lon=\"2\">\n</osm>\n",
         "line 4: "},
        {"bow.osm", bow.text(), "way 5: a boundary crosses or touches itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.text);
        const WaterLoad load = loadWater({path}, box());
        ASSERT_TRUE(load.problem);
        // Only the start is compared, because the text after "line N: " comes from the parser.
        EXPECT_TRUE(load.problem->startsWith("Water file " + path + ": " + c.fault)) << qPrintable(*load.problem);
        EXPECT_TRUE(load.water.rings.empty());
    }
    // Nothing is written to this path, so the read fails.
    const QString missing = dir.filePath("missing.osm.pbf");
    const WaterLoad load = loadWater({missing}, box());
    ASSERT_TRUE(load.problem);
    EXPECT_TRUE(load.problem->startsWith("Water file " + missing + ": cannot be read")) << qPrintable(*load.problem);
}

}  // namespace
}  // namespace ts
