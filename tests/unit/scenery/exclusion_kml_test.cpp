#include "core/scenery/exclusion_kml.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "build_setup.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

// The five placemarks' coordinate lines.
const int coordinateLines[] = {47, 61, 75, 89, 103};

void oneBlockArea(JobState& s) {
    s.xmin = 17872;
    s.xmax = 17879;
    s.ymin = 11360;
    s.ymax = 11367;
}

TEST(ExclusionFile, BorderZeroIsTheSnappedArea) {
    BuildSetup b;
    oneBlockArea(b.state);
    exclusionkml(b.state);
    const QByteArray content = b.dir.read("Demo_Exc.kml");
    EXPECT_EQ(test::crlfLines(content), test::fixture("exclusion_border0.kml", b.dir.path()));
    // Left at the south-east corner.
    EXPECT_DOUBLE_EQ(b.state.lon, 16.435546875);
    EXPECT_NEAR(b.state.lat, 48.1660854190126, 1e-12);
}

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
        oneBlockArea(b.state);
        b.state.border = c.border;
        exclusionkml(b.state);
        QStringList expected = test::fixture("exclusion_border0.kml", b.dir.path());
        for (int line : coordinateLines) expected[line - 1] = QString::fromLatin1(c.coordinates);
        EXPECT_EQ(b.lines("Demo_Exc.kml"), expected) << "border " << c.border;
    }
}

TEST(ExclusionFile, WestAndSouthGiveMinusSigns) {
    BuildSetup b;
    b.state.xmin = 16000;
    b.state.xmax = 16007;
    b.state.ymin = 16392;
    b.state.ymax = 16399;
    exclusionkml(b.state);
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
        oneBlockArea(b.state);
        b.state.scenename = c.scenename;
        exclusionkml(b.state);
        const QByteArray content = b.dir.read(c.scenename + "_Exc.kml");
        ASSERT_FALSE(content.isEmpty()) << qPrintable(c.scenename);
        const QStringList lines = test::crlfLines(content);
        ASSERT_EQ(lines.size(), 110);
        EXPECT_EQ(lines[3], "<name>" + c.written + "_Exc.kml</name>");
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
