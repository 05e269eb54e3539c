#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>

#include "build_setup.h"
#include "cli_run.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

TEST(CliBuild, NeedsASceneryName) {
    BuildSetup b;
    const test::ProgramRun run = test::runCli(b.dir, {"--corners", "16.35,48.22,16.36,48.21", "build"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("scenery name")) << qPrintable(run.err);
    EXPECT_FALSE(b.exists(".bat"));
}

TEST(CliBuild, BuildsWhatTheCacheHoldsOrSaysWhyNot) {
    BuildSetup b;
    b.setArea(17872, 11360, 2, 1);
    const auto& t = b.host.texts;
    const QString west = t.at(Field::Text1), north = t.at(Field::Text2);
    const QString east = t.at(Field::Text3), south = t.at(Field::Text4);
    b.putFile("Demo.kml", ("<kml><Document><Placemark><LineString><coordinates>" + west + "," + north + ",0 " + east +
                           "," + south + ",0</coordinates></LineString></Placemark></Document></kml>")
                              .toUtf8());
    b.putTile(15, 17872, 11360);
    const QStringList arguments{"--normal-quality", "--no-mask", "--border", "0", b.dir.file("Demo.kml"), "build"};

    test::ProgramRun run = test::runCli(b.dir, arguments);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(b.lines("Demo.bat"), test::fixture("two_blocks.bat", b.dir.path()));
    EXPECT_EQ(QImage(b.dir.file("temp/15_000001.bmp")).size(), QSize(4096, 4096));  // the real converter ran
    EXPECT_FALSE(run.err.contains("blocks")) << "a progress bar off a terminal";

    QDir(b.dir.file("temp")).removeRecursively();
    run = test::runCli(b.dir, arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Break: Not enough memory\n")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(b.dir.file("temp/15_000000.bmp")))) << qPrintable(run.err);
}

}  // namespace
}  // namespace ts
