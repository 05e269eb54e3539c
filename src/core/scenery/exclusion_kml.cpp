/*
 * Writes the exclusion KML file: a head with a normal and a highlight pushpin style joined by a
 * style map, then one placemark per polygon for each of five exclusion classes, then the closing
 * tags. Two entry points build the polygons. One uses a rectangle around the tile area widened by
 * the border rings; the other uses the rings of a polygon run. Each moves the points by the
 * latitude shift the blocks get. Both pass their coordinate text to writeExclusion, which writes
 * through TextFile as UTF-8.
 */
#include "core/scenery/exclusion_kml.h"

#include "core/app/kml_ring.h"
#include "core/geo/block_geometry.h"
#include "core/geo/tile_math.h"
#include "core/platform/number_text.h"
#include "core/scenery/text_file.h"

namespace ts {

namespace {

const QString kmlNamespace = QStringLiteral("http://www.opengis.net/kml/2.2");
const QString pushpinIcon = QStringLiteral("http://maps.google.com/mapfiles/kml/pushpin/ylw-pushpin.png");

// The scenery name inside the document: no name may break it.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString indented(int spaces, const QString& text) { return QString(spaces, QLatin1Char(' ')) + text; }

QString q(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QStringList head(const QString& name) {
    const QString hotSpot = QStringLiteral("<hotSpot x=") + q("20") + " y=" + q("2") + " xunits=" + q("pixels") +
                            " yunits=" + q("pixels") + "/>";
    const auto style = [&](const QString& id, const QString& scale) {
        return QStringList{
            indented(4, "<Style id=" + q(id) + ">"),
            indented(4, "<IconStyle>"),
            indented(6, "<scale>" + scale + "</scale>"),
            indented(6, "<Icon>"),
            indented(8, "<href>" + pushpinIcon + "</href>"),
            indented(6, "</Icon>"),
            indented(6, hotSpot),
            indented(4, "</IconStyle>"),
            indented(4, "<PolyStyle>"),
            indented(6, "<color>87ffffff</color>"),
            indented(4, "</PolyStyle>"),
            indented(2, "</Style>"),
        };
    };
    // The document's name is the already escaped scenery name followed by "_Exc.kml".
    QStringList lines{
        "<?xml version=" + q("1.0") + " encoding=" + q("UTF-8") + "?>",
        "<kml xmlns=" + q(kmlNamespace) + ">",
        "<Document>",
        "<name>" + name + "_Exc.kml</name>",
    };
    lines << style("sn_ylw-pushpin_copy1", "1.1");
    lines << QStringList{
        indented(2, "<StyleMap id=" + q("msn_ylw-pushpin_copy1") + ">"),
        indented(4, "<Pair>"),
        indented(6, "<key>normal</key>"),
        indented(6, "<styleUrl>#sn_ylw-pushpin_copy1</styleUrl>"),
        indented(4, "</Pair>"),
        indented(4, "<Pair>"),
        indented(6, "<key>highlight</key>"),
        indented(6, "<styleUrl>#sh_ylw-pushpin_copy1</styleUrl>"),
        indented(4, "</Pair>"),
        indented(2, "</StyleMap>"),
    };
    // The highlight style opens two columns further left than the normal one.
    QStringList highlight = style("sh_ylw-pushpin_copy1", "1.3");
    // Only the opening tag is replaced; the rest of the highlight style keeps the lambda's
    // indentation.
    highlight[0] = indented(2, "<Style id=" + q("sh_ylw-pushpin_copy1") + ">");
    lines << highlight;
    return lines;
}

// The three columns differ between classes, so each entry carries its own. Holes always use 10, 10
// and 8.
struct Placemark {
    int a, b, c;  // indentation of <coordinates>, </coordinates> and </LinearRing>
    const char* description;
};

// The order of this table is the order of the classes in the file.
const Placemark placemarks[] = {
    {10, 10, 8, "Exclude__Railways"},
    {10, 10, 8, "Exclude__Shorelines"},
    {11, 11, 8, "Exclude__Roads"},
    {10, 10, 8, "Exclude_Railroad"},
    {10, 11, 9, "Legacy_LandWaterMask_Water_NoFlatten"},
};

}  // namespace

namespace {

// One placemark of an exclusion class: a polygon with its outer ring and its holes.
QStringList placemarkLines(const Placemark& p, const QString& name, const QString& outer, const QStringList& holes) {
    QStringList lines{
        indented(2, "<Placemark>"),
        indented(4, "<name>" + name + "_Exc</name>"),
        indented(4, "<styleUrl>#msn_ylw-pushpin_copy1</styleUrl>"),
        indented(4, "<Polygon>"),
        indented(6, "<tessellate>1</tessellate>"),
        indented(6, "<outerBoundaryIs>"),
        indented(8, "<LinearRing>"),
        indented(p.a, "<coordinates>"),
        outer,
        indented(p.b, "</coordinates>"),
        indented(p.c, "</LinearRing>"),
        indented(6, "</outerBoundaryIs>"),
    };
    // Each hole becomes its own innerBoundaryIs block after the outer ring, in the order given.
    for (const QString& hole : holes) {
        lines << indented(6, "<innerBoundaryIs>") << indented(8, "<LinearRing>") << indented(10, "<coordinates>")
              << hole << indented(10, "</coordinates>") << indented(8, "</LinearRing>")
              << indented(6, "</innerBoundaryIs>");
    }
    lines << indented(4, "</Polygon>")
          << indented(4, QStringLiteral("<description>%1</description></Placemark>").arg(p.description));
    return lines;
}

// The file with the polygons (outer ring and holes) in every exclusion class.
void writeExclusion(const Paths& paths, const QString& scenename,
                    const std::vector<std::pair<QString, QStringList>>& polygons) {
    const QString name = escaped(scenename);
    TextFile file(paths.exclusionFile(scenename), QStringLiteral("exclusion file"), TextFile::Encoding::utf8);
    file.lines(head(name));
    // Classes form the outer loop and polygons the inner one, so all polygons of one class come
    // before the next class. Three polygons give 15 placemarks.
    for (const Placemark& p : placemarks) {
        for (const auto& [outer, holes] : polygons) file.lines(placemarkLines(p, name, outer, holes));
    }
    file.lines({"</Document>", "</kml>"});
    file.close();
}

}  // namespace

namespace {

// The latitude shift of the blocks along the exclusion's north or south edge: those of the main
// area without a border, else those of the outermost inner zoom-13 ring.
double edgeShift(int deltaLatPixel, std::int32_t x, std::int32_t northRow, int border) {
    // With no shift the block geometry is not computed at all.
    if (deltaLatPixel == 0) return 0;
    if (border == 0) return latitudeShift(deltaLatPixel, blockGeometry(15, x, northRow, 8, 4096), 15, 8);
    // x / 4 and northRow / 4 turn zoom-15 tile coordinates into the zoom-13 tile holding the same
    // ground, since each zoom step halves the tiles per axis.
    return latitudeShift(deltaLatPixel, blockGeometry(13, x / 4, northRow / 4, 1, 512), 13, 1);
}

}  // namespace

void exclusionkml(const Paths& paths, const QString& scenename, const TileArea& area, int border, int deltaLatPixel) {
    // The margin takes in the zoom-14 frame and the zoom-13 rings but the edge ring, whose blocks
    // fade into the simulator's ground.
    const std::int32_t k = border == 0 ? 0 : 4 * border + 4;
    const LatLon northWest = latlonfromtile(Tile{15, area.xmin - k, area.ymin - k});
    // The north edge takes the shift of the block in the top row of the widened area.
    const double north = northWest.lat + edgeShift(deltaLatPixel, area.xmin, area.ymin - k, border);
    const QString w = trimmedNumberText(northWest.lon), n = trimmedNumberText(north);
    // The south-east corner is the top-left of the tile one past xmax and ymax, so the rectangle
    // covers the last row and column.
    const LatLon southEast = latlonfromtile(Tile{15, area.xmax + 1 + k, area.ymax + 1 + k});
    // The shift comes from the block whose bottom is the south edge. A zoom-15 block starts 8 rows
    // above it and a zoom-13 block 4 zoom-15 rows above. With ymax 100 and k 0 this gives row 93.
    const std::int32_t southRow = area.ymax + 1 + k - (border == 0 ? 8 : 4);
    const double south = southEast.lat + edgeShift(deltaLatPixel, area.xmin, southRow, border);
    const QString e = trimmedNumberText(southEast.lon), s = trimmedNumberText(south);
    const auto corner = [](const QString& lon, const QString& lat) { return lon + "," + lat + ",0"; };
    const QString coordinates =
        QStringList{corner(w, n), corner(e, n), corner(e, s), corner(w, s), corner(w, n)}.join(QLatin1Char(' '));
    writeExclusion(paths, scenename, {{coordinates, {}}});
}

void exclusionkml(const Paths& paths, const QString& scenename, const AreaRings& rings, int deltaLatPixel) {
    // Each point moves with the block that holds it.
    const auto shifted = [deltaLatPixel](std::vector<GeoPoint> points) {
        if (deltaLatPixel == 0) return points;
        for (GeoPoint& p : points) p.lat += latitudeShiftAt(deltaLatPixel, p.lat, p.lon);
        return points;
    };
    std::vector<std::pair<QString, QStringList>> polygons;
    for (const AreaRing& ring : rings) {
        // A hole joins the most recent outer ring, and a hole that comes before any outer ring is
        // dropped.
        if (!ring.hole) {
            polygons.push_back({kmlRingText(shifted(ring.points)), {}});
        } else if (!polygons.empty()) {
            polygons.back().second << kmlRingText(shifted(ring.points));
        }
    }
    writeExclusion(paths, scenename, polygons);
}

}  // namespace ts
