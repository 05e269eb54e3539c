// Seasons and night on the whole road: build with the real converter, compile with the stand-in.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "bgl_record.h"
#include "build_setup.h"
#include "core/platform/process_run.h"
#include "core/shell/commands.h"
#include "qt_print.h"

namespace ts::test {
namespace {

// The Variation lines of a control file, in order.
QStringList variations(const QStringList& lines) {
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith("Variation = ")) found << line.mid(12);
    }
    return found;
}

// "--seasons winter,hardwinter --night" over one block north of the equator (Vienna) and one south
// of it (Wellington): each gets its summer photo, its winter, its hard winter and its night, the
// winters six months apart; the stand-in compiles every picture with its months.
TEST(SeasonBuild, EveryMonthGetsItsPictureInBothHemispheres) {
    const struct {
        const char* where;
        std::int32_t x, y;
        QStringList variations;
    } cases[] = {
        {"north",
         17872,
         11360,
         {"March,April,May,June,July,August,September,October", "November", "January,February,December", "Night"}},
        {"south",
         32288,
         20528,
         {"January,February,March,April,September,October,November,December", "May", "June,July,August", "Night"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        BuildSetup b;
        b.setArea(c.x, c.y, 1, 1);
        readSeasonList("winter,hardwinter", b.state.seasons);
        b.state.seasons.night = true;
        for (int i = 0; i < 8; i += 3) b.putTile(15, c.x + i, c.y + i);
        QtProcessRunner converter([&] { b.host.yield(); });
        const auto report = buildCommand(b.state, b.host, converter);
        ASSERT_TRUE(report) << (b.host.messages.empty() ? "" : qPrintable(b.host.messages[0].text));
        EXPECT_EQ(report->seasonPictures, 3);
        EXPECT_EQ(report->seasonBytes, 3 * (54 + 4096LL * 4096 * 3));

        const QStringList control = b.lines("temp/15_000000.inf");
        EXPECT_EQ(variations(control), c.variations);
        EXPECT_TRUE(control.contains("NumberOfSources = 4"));
        for (const char* picture : {"winter", "hardwinter", "night"}) {
            EXPECT_TRUE(control.contains(QStringLiteral("SourceFile = \"15_000000_%1.bmp\"").arg(picture)));
        }
        const QString recordLine = b.lines("BGLCache.txt").value(0);
        EXPECT_TRUE(recordLine.endsWith(c.y > 16384
                                            ? " seasons=summer.9.10.11.12.1.2.3.4/winter.5/hardwinter.6.7.8/night"
                                            : " seasons=summer.3.4.5.6.7.8.9.10/winter.11/hardwinter.12.1.2/night"))
            << qPrintable(recordLine);

        QProcess batch;
        batch.start(QStringLiteral(TS_PYTHON), {QStringLiteral(TS_BATCH_RUNNER), b.dir.path(), b.dir.file("Demo.bat")});
        ASSERT_TRUE(batch.waitForFinished(300000));
        ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
        QString error;
        const auto record =
            resample::readBglRecord(b.dir.file(QStringLiteral("Demo/Scenery/15_%1_%2.bgl").arg(c.x).arg(c.y)), &error);
        ASSERT_TRUE(record) << qPrintable(error);
        QStringList compiled{record->imagery.variation};
        for (const resample::BglSource& more : record->moreImagery) compiled << more.variation;
        EXPECT_EQ(compiled, c.variations);
        EXPECT_NE(record->moreImagery[0].checksum, record->imagery.checksum);
    }
}

// Changing the seasons of a compiled block builds it again: the block record holds them.
TEST(SeasonBuild, OtherSeasonsBuildACompiledBlockAgain) {
    BuildSetup b;
    b.setArea(17872, 11360, 1, 1);
    b.runner.enlarge = true;
    b.putTile(15, 17872, 11360);
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    b.putFile("BGLCache/15_17872_11360.bgl");
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    EXPECT_FALSE(b.lines("Demo.bat").join('\n').contains("resample")) << "compiled and unchanged";

    b.state.seasons.night = true;
    const auto report = buildCommand(b.state, b.host, b.runner);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->blocksRenewed, 1);
    EXPECT_TRUE(b.lines("Demo.bat").contains("resample 15_000000.inf"));
    EXPECT_EQ(variations(b.lines("temp/15_000000.inf")),
              (QStringList{"January,February,March,April,May,June,July,August,September,October,November,December",
                           "Night"}));
}

}  // namespace
}  // namespace ts::test
