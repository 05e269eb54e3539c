/*
 * Runs tilescenery-cli on KML area files and checks two things: what it prints for an accepted
 * file, and how it refuses bad ones. Each run uses a ProgramDir whose maps.ini sets the service
 * and a border of 1.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli_run.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts::test {
namespace {

// The command-line tool runs the window's import for its AREA.kml argument.
TEST(CliImport, ShowsTheImportedAreaOrRefusesWithTheMessage) {
    QTemporaryDir dir;
    // Writes a one-line KML file into the temporary directory and returns its path. A failed open
    // is reported, but the path is still returned.
    const auto kml = [&](const QString& name, const QByteArray& coordinates) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<kml><Placemark><LineString><coordinates>" + coordinates +
                   "</coordinates></LineString></Placemark></kml>");
        return path;
    };
    ProgramDir base("SERVICE=google.com VERSION=v\nBORDER=1");
    // This maps.ini has no COMPRESSION line, so the run falls back to 85 and says so on standard
    // error, while show prints the KML's name as the scenery.
    const ProgramRun shown = runCli(base, {QStringLiteral(TS_IMPORT_DATA "/Isar.kml"), "show", "count"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out,
              "west=11.5\nnorth=48.2\neast=11.6\nsouth=48.1\nscenery=Isar\ntiles=772\ncompression=85\n"
              "border=1\nhigh-quality=0\nmask=0\n772\n");
    // The default compression is told once.
    EXPECT_EQ(shown.err, "tilescenery-cli: " + base.file("maps.ini") + ": no COMPRESSION line: 85 is used\n");

    const struct {
        QString path;
        QString says;
    } refused[] = {
        {kml("München.kml", "11.5,48.2,0 11.6,48.1,0"),
         "tilescenery-cli: Error: Sceneryname contain invalid letters\n\"ü\" in \"München\""},
        {kml("point.kml", "11.5"),
         "tilescenery-cli: Error: File don't contain valid coordinates\n" + dir.filePath("point.kml")},
        {dir.filePath("missing.kml"), "cannot be read"},
    };
    // Each refused file ends with exit code 2 and nothing on standard output. missing.kml is never
    // written, so it stands for a path that cannot be read.
    for (const auto& r : refused) {
        const ProgramRun run = runCli(base, {r.path, "show"});
        EXPECT_EQ(run.exitCode, 2) << r.path.toStdString();
        EXPECT_TRUE(run.err.contains(r.says)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

}  // namespace
}  // namespace ts::test
