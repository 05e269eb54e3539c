#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

#ifndef _WIN32
#include <csignal>
#endif

#include "cli_run.h"
#include "core/geo/tile_steps.h"
#include "fake_tile_service.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts::test {
namespace {

// The example area: columns 17424..17447, rows 11360..11383 at zoom 15.
const QStringList exampleArea{"--corners", "11.5,48.2,11.6,48.1"};
const TileArea exampleTiles{17424, 17447, 11360, 11383};

QStringList stepsOf(const TileArea& area, int border) {
    QStringList steps;
    for (const TileStrip& strip : downloadStrips(area, false, border)) {
        for (int y = strip.rows.first; y <= strip.rows.last; ++y) {
            for (int x = strip.cols.first; x <= strip.cols.last; ++x) {
                steps << QStringLiteral("%1/%2/%3").arg(strip.zoom).arg(x).arg(y);
            }
        }
    }
    return steps;
}

QStringList firstVisits(const QStringList& steps) {
    QStringList result;
    QSet<QString> seen;
    for (const QString& step : steps) {
        if (!seen.contains(step)) result << step;
        seen.insert(step);
    }
    return result;
}

QStringList cacheOf(const ProgramDir& dir) {
    QStringList tiles = QDir(dir.file("TilesCache")).entryList(QDir::Files);
    for (QString& tile : tiles) tile = tile.chopped(4).replace('_', '/');
    tiles.sort();
    return tiles;
}

struct CliDownload : ::testing::Test {
    FakeTileService service;
    ProgramDir dir{"SERVICE=google.com VERSION=v=55\nBORDER=0\nCOMPRESSION=85"};
    void SetUp() override { ASSERT_TRUE(service.started()); }
};

TEST_F(CliDownload, LeavesExactlyTheTilesOfEveryStepInTheCache) {
    const ProgramRun run = runCli(dir, exampleArea + QStringList{"--border", "1", "download", "count"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Download Zoom=15 ok !\nDownload Zoom=14 ok !\nDownload Zoom=13 ok !\n0\n");

    const QStringList steps = stepsOf(exampleTiles, 1);
    ASSERT_EQ(steps.size(), 772);
    const QStringList tiles = firstVisits(steps);
    EXPECT_EQ(tiles.size(), 768);  // the two right-hand corners of both rings come twice
    EXPECT_EQ(service.requestedTiles(), tiles);
    QStringList sorted = tiles;
    sorted.sort();
    EXPECT_EQ(cacheOf(dir), sorted);
}

TEST_F(CliDownload, ACheckWithoutATerminalEndsTheRunWithTheAddressAndTheResumePoint) {
    const QStringList steps = stepsOf(exampleTiles, 0);
    service.answer(15, 17433, 11360, {"virus"});  // the tenth step
    const ProgramRun run = runCli(dir, exampleArea + QStringList{"download"});
    EXPECT_EQ(run.exitCode, 1);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_TRUE(run.err.contains("human check at " + requests.back().url)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("--resume-at 567")) << run.err.toStdString();
    QStringList before = steps.mid(0, 9);
    before.sort();
    EXPECT_EQ(cacheOf(dir), before);
}

TEST_F(CliDownload, DownloadsOnlyWithAnAreaAndOncePerArea) {
    const QStringList oneBlock{"--corners", "11.45,48.2,11.46,48.199"};
    const ProgramRun noArea = runCli(dir, {"download"});
    EXPECT_EQ(noArea.exitCode, 2);
    EXPECT_TRUE(noArea.err.contains("needs an area")) << noArea.err.toStdString();

    const ProgramRun twice = runCli(dir, oneBlock + QStringList{"download", "download"});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.out, "Download Zoom=15 ok !\n");
    EXPECT_EQ(service.requests().size(), 64u);

    // A later run finds every tile in the cache.
    service.reset();
    EXPECT_EQ(runCli(dir, oneBlock + QStringList{"download"}).exitCode, 0);
    EXPECT_TRUE(service.requests().empty());
}

#ifndef _WIN32
TEST_F(CliDownload, CtrlCCancelsAfterTheTileInWorkAndTellsWhereToResume) {
    const QStringList steps = firstVisits(stepsOf(exampleTiles, 1));
    service.answer(15, 17443, 11360, {"slow:1500"});  // the twentieth step
    QProcess process;
    startCli(process, dir, exampleArea + QStringList{"--border", "1", "download"});
    QElapsedTimer waited;
    waited.start();
    while (!service.requestedTiles().contains("15/17443/11360") && waited.elapsed() < 60000) QThread::msleep(20);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const ProgramRun cancelled = finishRun(process);
    EXPECT_EQ(cancelled.exitCode, 1);
    EXPECT_TRUE(cancelled.err.contains("run again with --resume-at 753")) << cancelled.err.toStdString();
    EXPECT_EQ(service.requestedTiles(), steps.mid(0, 20));

    service.reset();
    const ProgramRun resumed =
        runCli(dir, exampleArea + QStringList{"--border", "1", "--resume-at", "753", "download"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_EQ(service.requestedTiles(), steps.mid(20));
    EXPECT_EQ(cacheOf(dir).size(), 768);
}
#endif

}  // namespace
}  // namespace ts::test
