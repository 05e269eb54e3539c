/*
 * Checks the exclusion file that exclusionkml writes as <scenename>_Exc.kml in the tool directory,
 * against the fixture exclusion_border0.kml. The border-0 file is compared whole. Borders 1 and 2
 * differ from it only on the five placemark coordinate lines, which the test overwrites before
 * comparing. Further cases check minus signs west and south, and scenery names that are UTF-8 or
 * need XML escaping.
 */
#include "core/scenery/exclusion_kml.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "build_setup.h"
#include "core/app/paths.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

// The five placemarks' coordinate lines.
const int coordinateLines[] = {47, 61, 75, 89, 103};

const TileArea oneBlock{17872, 17879, 11360, 11367};

// With the default name "Demo" the file lands as Demo_Exc.kml.
void write(const BuildSetup& b, const TileArea& area, int border, const QString& scenename = "Demo") {
    exclusionkml(Paths(b.dir.path()), scenename, area, border);
}

TEST(ExclusionFile, BorderZeroIsTheSnappedArea) {
    BuildSetup b;
    write(b, oneBlock, 0);
    const QByteArray content = b.dir.read("Demo_Exc.kml");
    EXPECT_EQ(test::crlfLines(content), test::fixture("exclusion_border0.kml", b.dir.path()));
}

// Each coordinate line holds a closed ring of five lon,lat,0 points, the first repeated last. From
// border 1 to border 2 the west edge moves out by 0.0439453125 degrees (360/8192). The line
// numbers are 1-based, hence line - 1.
TEST(ExclusionFile, MarginTakesInTheBorderFramesButTheEdgeRing) {
    struct Case {
        std::int16_t border;
        const char* coordinates;
    };
    const Case cases[] = {
        {1,
         "16.259765625,48.2831928954836,0 16.5234375,48.2831928954836,0 16.5234375,48.1074311884805,0 "
         "16.259765625,48.1074311884805,0 16.259765625,48.2831928954836,0"},
        {2,
         "16.2158203125,48.3124279040719,0 16.5673828125,48.3124279040719,0 16.5673828125,48.0780789434987,0 "
         "16.2158203125,48.0780789434987,0 16.2158203125,48.3124279040719,0"},
    };
    for (const Case& c : cases) {
        BuildSetup b;
        write(b, oneBlock, c.border);
        QStringList expected = test::fixture("exclusion_border0.kml", b.dir.path());
        for (int line : coordinateLines) expected[line - 1] = QString::fromLatin1(c.coordinates);
        EXPECT_EQ(b.lines("Demo_Exc.kml"), expected) << "border " << c.border;
    }
}

// Tile x 16000 of 32768 gives 16000/32768*360 - 180 = -4.21875. Rows below 16384 lie north, so
// 16392 lies south. Only latitudes follow a comma, so five ",-" means all five are negative.
TEST(ExclusionFile, WestAndSouthGiveMinusSigns) {
    BuildSetup b;
    write(b, TileArea{16000, 16007, 16392, 16399}, 0);
    const QString coordinates = b.lines("Demo_Exc.kml").value(46);
    EXPECT_TRUE(coordinates.startsWith("-4.21875,"));
    EXPECT_EQ(coordinates.count(",-"), 5) << qPrintable(coordinates);  // every latitude is south
}

TEST(ExclusionFile, SceneryNamesAreUtf8AndEscaped) {
    struct Case {
        QString scenename;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("München Süd"), QStringLiteral("München Süd")},
        {QStringLiteral("Salt & \"Pepper\" <1>"), QStringLiteral("Salt &amp; &quot;Pepper&quot; &lt;1&gt;")},
    };
    for (const Case& c : cases) {
        BuildSetup b;
        write(b, oneBlock, 0, c.scenename);
        const QByteArray content = b.dir.read(c.scenename + "_Exc.kml");
        ASSERT_FALSE(content.isEmpty()) << qPrintable(c.scenename);
        const QStringList lines = test::crlfLines(content);
        ASSERT_EQ(lines.size(), 110);
        EXPECT_EQ(lines[3], "<name>" + c.written + "_Exc.kml</name>");
        // The placemark names sit every 14 lines, the same spacing as the coordinate lines.
        for (int p = 0; p < 5; ++p) EXPECT_EQ(lines[39 + 14 * p], "    <name>" + c.written + "_Exc</name>");

        // The document stays well-formed and gives the name back.
        QXmlStreamReader xml(content);
        QString documentName;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("name") &&
                documentName.isEmpty()) {
                documentName = xml.readElementText();
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(documentName, c.scenename + "_Exc.kml");
    }
}

}  // namespace
}  // namespace ts
