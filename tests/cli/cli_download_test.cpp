#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <QRegularExpression>
#include <csignal>
#include <cstdlib>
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
    EXPECT_EQ(run.out,
              "Download Zoom=15 ok !\nDownload Zoom=14 ok !\nDownload Zoom=13 ok !\n"
              "Tiles fetched: 768, from the cache: 0, filled from the parent: 0, missing: 0\n0\n");

    const QStringList steps = stepsOf(exampleTiles, 1);
    ASSERT_EQ(steps.size(), 772);
    const QStringList tiles = firstVisits(steps);
    EXPECT_EQ(tiles.size(), 768);  // the two right-hand corners of both rings come twice
    // Each tile once; several in flight at a time, so the service may see them slightly out of
    // order (the order of one connection is the run's own: tests/unit/tiles).
    QStringList sorted = tiles;
    sorted.sort();
    QStringList requested = service.requestedTiles();
    requested.sort();
    EXPECT_EQ(requested, sorted);
    EXPECT_EQ(cacheOf(dir), sorted);
}

TEST_F(CliDownload, ACheckWithoutATerminalEndsTheRunWithTheAddressAndTheResumePoint) {
    const QStringList steps = stepsOf(exampleTiles, 0);
    service.answer(15, 17433, 11360, {"virus"});  // the tenth step
    const ProgramRun run = runCli(dir, exampleArea + QStringList{"download"});
    EXPECT_EQ(run.exitCode, 1);
    // The tiles after it may have been requested ahead, and were dropped.
    const auto requests = service.requests();
    const auto refused = std::find_if(requests.begin(), requests.end(),
                                      [](const auto& request) { return request.tile() == "15/17433/11360"; });
    ASSERT_NE(refused, requests.end());
    EXPECT_TRUE(run.err.contains("human check at " + refused->url)) << run.err.toStdString();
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
    EXPECT_TRUE(twice.out.startsWith("Download Zoom=15 ok !\nTiles fetched: 64,")) << twice.out.toStdString();
    EXPECT_EQ(service.requests().size(), 64u);

    // A later run finds every tile in the cache.
    service.reset();
    EXPECT_EQ(runCli(dir, oneBlock + QStringList{"download"}).exitCode, 0);
    EXPECT_TRUE(service.requests().empty());
}

#ifndef _WIN32
TEST_F(CliDownload, CtrlCStopsTheTileInWorkAndTellsWhereToResume) {
    const QStringList steps = firstVisits(stepsOf(exampleTiles, 1));
    service.answer(15, 17443, 11360, {"slow:3000"});  // the twentieth step
    QProcess process;
    startCli(process, dir, exampleArea + QStringList{"--border", "1", "download"});
    QElapsedTimer waited;
    waited.start();
    while (!service.requestedTiles().contains("15/17443/11360") && waited.elapsed() < 60000) QThread::msleep(20);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const ProgramRun cancelled = finishRun(process);
    EXPECT_EQ(cancelled.exitCode, 1);
    // The step in work at the signal is the program's to say: the twentieth tile is asked ahead
    // while one of the three steps before it may still be in work (a loaded machine).
    const QRegularExpressionMatch said = QRegularExpression("run again with --resume-at (\\d+)\n").match(cancelled.err);
    ASSERT_TRUE(said.hasMatch()) << cancelled.err.toStdString();
    const int resumeAt = said.captured(1).toInt();
    const int done = 772 - resumeAt;
    EXPECT_GE(done, 16);
    EXPECT_LE(done, 19);  // the twentieth tile takes 3 s
    // The tile in work was stopped, and the tiles requested ahead of it were dropped: the cache
    // holds the steps before it.
    QStringList judged = steps.mid(0, done);
    judged.sort();
    EXPECT_EQ(cacheOf(dir), judged);

    service.reset();
    const ProgramRun resumed =
        runCli(dir, exampleArea + QStringList{"--border", "1", "--resume-at", QString::number(resumeAt), "download"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    QStringList rest = service.requestedTiles();
    rest.sort();
    QStringList expected = steps.mid(done);
    expected.sort();
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(cacheOf(dir).size(), 768);
}
#endif

#ifndef _WIN32
// The service never answers the fourth tile; the transfer's own deadline is far away. Ctrl-C ends
// the transfer in flight, fills nothing, and the resumed run asks for that tile first.
TEST_F(CliDownload, CtrlCEndsAHungTransferAtOnceAndFillsNothing) {
    const QStringList oneBlock{"--corners", "11.45,48.2,11.46,48.199"};
    service.answer(15, 17427, 11360, {"silent"});
    QProcess process;
    startCli(process, dir, oneBlock + QStringList{"--connections", "1", "--timeout", "3600", "download"});
    QElapsedTimer waited;
    waited.start();
    while (!service.requestedTiles().contains("15/17427/11360") && waited.elapsed() < 60000) QThread::msleep(20);
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const ProgramRun cancelled = finishRun(process, 60000);
    EXPECT_EQ(cancelled.exitCode, 1);
    EXPECT_TRUE(cancelled.err.contains("Download cancelled. To go on, run again with --resume-at 61"))
        << cancelled.err.toStdString();
    EXPECT_EQ(service.requestedTiles(),
              QStringList({"15/17424/11360", "15/17425/11360", "15/17426/11360", "15/17427/11360"}));
    EXPECT_EQ(cacheOf(dir), QStringList({"15/17424/11360", "15/17425/11360", "15/17426/11360"}));

    service.reset();
    // One connection: requests made together may reach the service in any order.
    const ProgramRun resumed =
        runCli(dir, oneBlock + QStringList{"--connections", "1", "--resume-at", "61", "download"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_EQ(service.requestedTiles().value(0), "15/17427/11360");
    EXPECT_EQ(service.requests().size(), 61u);
}
#endif

#ifndef _WIN32
// On a terminal, the progress bar's last line after a cancel shows the tiles the run did.
TEST_F(CliDownload, TheLastProgressLineOfACancelledRunShowsTheTilesDone) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    service.behave({.delayMs = 30});
    QProcess process;
    process.setStandardErrorFile(QString::fromLocal8Bit(ptsname(master)));
    startCli(process, dir, QStringList{"--corners", "11.45,48.2,11.46,48.199", "--connections", "1", "download"});
    QElapsedTimer waited;
    waited.start();
    while (service.requests().size() < 12 && waited.elapsed() < 60000) QThread::msleep(20);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    // What the terminal received: the bar, redrawn in place after each "\r".
    QByteArray shown;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
    ::close(master);
    const QString text = QString::fromUtf8(shown);
    QString last;
    for (const auto& match : QRegularExpression(R"((\d+)/64 tiles)").globalMatch(text)) last = match.captured(1);
    ASSERT_FALSE(last.isEmpty()) << text.toStdString();
    EXPECT_GT(last.toInt(), 0);
    EXPECT_EQ(last.toInt(), cacheOf(dir).size()) << text.toStdString();
}
#endif

TEST_F(CliDownload, TheSummaryAndTheExitStatusTellACompleteRunFromOneWithGaps) {
    const QStringList oneBlock{"--corners", "11.45,48.2,11.46,48.199"};
    // A main tile filled from its parent, one neither it nor its parent can give, an HTML page.
    service.answer(15, 17426, 11362, {"notfound"});
    service.answer(15, 17424, 11360, {"notfound"});
    service.answer(14, 8712, 5680, {"notfound"});
    service.answer(15, 17428, 11360, {"html"});
    service.answer(14, 8714, 5680, {"nothing"});
    const ProgramRun gaps = runCli(dir, oneBlock + QStringList{"download"});
    EXPECT_EQ(gaps.exitCode, 1);
    EXPECT_TRUE(gaps.out.contains("Tiles fetched: 61, from the cache: 0, filled from the parent: 1, missing: 2\n"))
        << gaps.out.toStdString();
    EXPECT_TRUE(gaps.out.contains("Last failure: ")) << gaps.out.toStdString();
    EXPECT_TRUE(gaps.err.contains("2 tiles are not in the tile cache")) << gaps.err.toStdString();

    // Run again with the service answering: the two come, the rest is in the cache.
    service.reset();
    const ProgramRun whole = runCli(dir, oneBlock + QStringList{"download"});
    EXPECT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    EXPECT_TRUE(whole.out.contains("Tiles fetched: 2, from the cache: 62, filled from the parent: 0, missing: 0\n"))
        << whole.out.toStdString();
    EXPECT_FALSE(whole.out.contains("Last failure"));
}

TEST_F(CliDownload, ATileCacheThatIsAFileEndsTheRunWithTheCause) {
    dir.write("TilesCache", "not a directory");
    const ProgramRun run = runCli(dir, QStringList{"--corners", "11.45,48.2,11.46,48.199", "download"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("The tile cache") && run.err.contains("cannot be created: ")) << run.err.toStdString();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CliDownload, ImageReaderWarningsStayOffTheOutput) {
    // A provider's tile is missing and its parent first a PNG cut off, which Qt's reader complains
    // about, then not there either.
    dir.write("providers/p.json", R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.png"})");
    service.answer(15, 17424, 11360, {"notfound"});
    service.answer(14, 8712, 5680, {"cutpng", "notfound"});
    const ProgramRun run =
        runCli(dir, QStringList{"--corners", "11.45,48.2,11.46,48.199", "--provider", "p", "download"});
    EXPECT_EQ(service.requestedTiles().count("14/8712/5680"), 2);
    EXPECT_EQ(run.exitCode, 1);
    for (const QString& line : run.err.split('\n', Qt::SkipEmptyParts)) {
        // The wait before the parent's second request is shown, as every wait of a second or more.
        EXPECT_TRUE(line.startsWith("Download incomplete") || line.contains(": asking again in "))
            << line.toStdString();
    }
}

}  // namespace
}  // namespace ts::test
