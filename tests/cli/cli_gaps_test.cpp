// Gaps in the tile cache through tilescenery-cli: the record of tiles filled from their parent,
// the overview picture that shows them, and the download that fetches them again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "cli_run.h"
#include "core/tiles/overview.h"
#include "fake_tile_service.h"
#include "program_dir.h"
#include "qt_print.h"
#include "text_lines.h"

namespace ts::test {
namespace {

// One block: zoom-15 tiles 17424..17431 by 11360..11367, 16 pixels a tile in the overview.
const QByteArray blockCoordinates = "11.43,48.22,0 11.44,48.21,0";
const QString mapsIni = QStringLiteral("SERVICE=google.com VERSION=v=1\nCOMPRESSION=85\nBORDER=0\n");

// Tile A only its parent can give; tile B nobody can give.
constexpr int ax = 17426, ay = 11363, bx = 17429, by = 11365;

QStringList recordLines(const ProgramDir& dir) { return crlfLines(dir.read("TilesCache/filled_tiles.txt")); }

TEST(CliGaps, AFilledTileIsRecordedShownAndFetchedAgainOnceTheServiceRecovers) {
    ProgramDir dir(mapsIni);
    dir.write("Gaps.kml", "<kml><Placemark><LineString><coordinates>" + blockCoordinates +
                              "</coordinates></LineString></Placemark></kml>");
    const QString kml = dir.file("Gaps.kml");
    FakeTileService service;
    ASSERT_TRUE(service.started());
    service.answer(15, ax, ay, {"notfound"});
    service.answer(15, bx, by, {"notfound"});
    service.answer(14, bx / 2, by / 2, {"notfound"});

    // One tile stays missing: the run fails, and the overview after it still shows the gaps.
    ProgramRun run = runCli(dir, {kml, "download", "overview"});
    ASSERT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(recordLines(dir), QStringList{"15_17426_11363"});
    const QString picture = dir.file("Gaps_overview.png");
    EXPECT_TRUE(run.out.contains(
        "64 tiles: 62 whole, 1 filled, 1 missing\nOverview: " + QDir::toNativeSeparators(picture) + "\n"))
        << run.out.toStdString();

    const QImage overview(picture);
    ASSERT_FALSE(overview.isNull());
    const auto place = [](int x, int y) { return QPoint((x - 17424) * 16, (y - 11360) * 16); };
    EXPECT_EQ(overview.pixel(place(bx, by) + QPoint(8, 8)), overviewMissing);
    EXPECT_EQ(overview.pixel(place(ax, ay)), overviewFilled);
    EXPECT_EQ(overview.pixel(place(ax, ay) + QPoint(15, 15)), overviewFilled);
    EXPECT_NE(overview.pixel(place(ax + 1, ay) + QPoint(1, 1)), overviewFilled);

    // Without the option a run asks only for the tile still missing: the filled one stays.
    service.reset();
    service.answer(15, bx, by, {"notfound"});
    service.answer(14, bx / 2, by / 2, {"notfound"});
    run = runCli(dir, {kml, "download"});
    ASSERT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(service.requestedTiles(), (QStringList{"15/17429/11365", "14/8714/5682"}));

    // The service recovers: the filled tile is asked for again and comes whole.
    service.reset();
    run = runCli(dir, {kml, "--refetch-filled", "download"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList requested = service.requestedTiles();  // two transfers may be in flight at once
    requested.sort();
    EXPECT_EQ(requested, (QStringList{"15/17426/11363", "15/17429/11365"}));
    EXPECT_EQ(dir.read("TilesCache/15_17426_11363.jpg"), service.tileJpeg(15, ax, ay));
    EXPECT_TRUE(recordLines(dir).isEmpty());
    EXPECT_TRUE(run.out.contains("Filled tiles to fetch again: 1\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Filled tiles fetched again: 1 (1 whole, 0 filled again, 0 missing)\n"))
        << run.out.toStdString();

    // Everything is cached now: a run asks for nothing.
    service.reset();
    run = runCli(dir, {kml, "download", "overview"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(service.requestedTiles().isEmpty());
    EXPECT_TRUE(run.out.contains("64 tiles: 64 whole, 0 filled, 0 missing\n")) << run.out.toStdString();
}

TEST(CliGaps, ATileTheServiceStillCannotGiveIsFilledAndRecordedAgain) {
    ProgramDir dir(mapsIni);
    FakeTileService service;
    ASSERT_TRUE(service.started());
    service.answer(15, ax, ay, {"notfound"});
    const QStringList area{"--corners", "11.43,48.22,11.44,48.21"};
    ASSERT_EQ(runCli(dir, area + QStringList{"download"}).exitCode, 0);

    service.reset();
    service.answer(15, ax, ay, {"notfound"});
    const ProgramRun run = runCli(dir, area + QStringList{"--refetch-filled", "download", "overview"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(service.requestedTiles(), (QStringList{"15/17426/11363", "14/8713/5681"}));
    EXPECT_EQ(recordLines(dir), QStringList{"15_17426_11363"});
    EXPECT_TRUE(run.out.contains("Filled tiles fetched again: 1 (0 whole, 1 filled again, 0 missing)\n"))
        << run.out.toStdString();
    // Without a scenery name the picture is overview.png.
    EXPECT_TRUE(QFile::exists(dir.file("overview.png")));
}

TEST(CliGaps, RefusesWhatItCannotDo) {
    ProgramDir dir(mapsIni);
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"overview"}, "\"overview\" needs an area"},
        {{"--corners", "11.43,48.22,11.44,48.21", "--resume-at", "10", "--refetch-filled", "download"},
         "takes no --resume-at"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runCli(dir, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file("overview.png")));
    }
}

}  // namespace
}  // namespace ts::test
