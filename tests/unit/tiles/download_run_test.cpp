#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "core/cache/tile_cache.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_steps.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "core/shell/window_handlers.h"
#include "core/tiles/download_run.h"
#include "core/tiles/provider_choice.h"
#include "tile_fixture.h"

namespace ts::test {
namespace {

struct DownloadRun : TileFixture {
    void SetUp() override {
        TileFixture::SetUp();
        // The run makes the cache itself.
        QDir(tilesdir).removeRecursively();
    }

    // Every tile step of the run for the current fields, as "z/x/y", in visiting order.
    QStringList steps() const {
        QStringList result;
        for (const TileStrip& strip : downloadStrips(tilearea(*readcorners(host)), host.qualityChecked, state.border)) {
            for (int y = strip.rows.first; y <= strip.rows.last; ++y) {
                for (int x = strip.cols.first; x <= strip.cols.last; ++x) {
                    result << QStringLiteral("%1/%2/%3").arg(strip.zoom).arg(x).arg(y);
                }
            }
        }
        return result;
    }

    static QStringList firstVisits(const QStringList& tiles) {
        QStringList result;
        for (const QString& tile : tiles) {
            if (!result.contains(tile)) result << tile;
        }
        return result;
    }

    static QStringList fileNames(QStringList tiles) {
        for (QString& tile : tiles) tile = tile.replace('/', '_') + ".jpg";
        tiles.sort();
        return tiles;
    }

    // The number of tile steps counted so far, as the count field has shown them.
    int counted() const { return int(host.countTexts.size()); }
};

TEST_F(DownloadRun, VisitsTheMainAreaThenTheFrameThenTheRingsAndCountsDownToZero) {
    const struct {
        bool quality;
        int border;
        int count;
        QStringList notices;
    } cases[] = {
        {false, 0, 64, {"Download Zoom=15 ok !"}},
        {false, 1, 164, {"Download Zoom=15 ok !", "Download Zoom=14 ok !", "Download Zoom=13 ok !"}},
        {false, 2, 202, {"Download Zoom=15 ok !", "Download Zoom=14 ok !", "Download Zoom=13 ok !"}},
        {true, 0, 256, {"Download Zoom=16 ok !"}},
        {true, 1, 356, {"Download Zoom=16 ok !", "Download Zoom=14 ok !", "Download Zoom=13 ok !"}},
        {true, 2, 394, {"Download Zoom=16 ok !", "Download Zoom=14 ok !", "Download Zoom=13 ok !"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", border " << c.border);
        QDir(Paths(dir.path()).tilesDir()).removeRecursively();
        service.reset();
        host = RecordingHost();
        host.qualityChecked = c.quality;
        state.border = static_cast<std::int16_t>(c.border);
        oneBlock();
        ASSERT_EQ(state.tilesleft, c.count);
        const QStringList visits = steps();
        ASSERT_EQ(visits.size(), c.count);

        ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
        EXPECT_EQ(state.tilesleft, 0);
        ASSERT_EQ(int(host.countTexts.size()), c.count);
        EXPECT_EQ(host.countTexts.back(), " 0");
        // The twice-visited ring corners are fetched at their first visit only.
        const QStringList fetched = firstVisits(visits);
        EXPECT_EQ(service.requestedTiles(), fetched);
        EXPECT_EQ(fetched.size(), c.count - (c.border > 0 ? 2 * (c.border + 1) : 0));
        EXPECT_EQ(QDir(tilesdir).entryList(QDir::Files, QDir::Name), fileNames(fetched));
        EXPECT_EQ(host.notices, c.notices);

        // The end state: the build is next.
        EXPECT_TRUE(host.enabled(Command::google));
        EXPECT_TRUE(host.enabled(Command::Createbmp));
        EXPECT_FALSE(host.enabled(Command::download));
        EXPECT_FALSE(host.enabled(Command::deleteTemp));
        EXPECT_FALSE(host.enabled(Field::Text7));
        EXPECT_EQ(host.focused, QStringLiteral("command %1").arg(int(Command::Createbmp)));
        EXPECT_EQ(host.preview, QImage(dir.file("source/globus.jpg")));
        EXPECT_EQ(host.beeps.back(), std::make_pair(800, 500));
    }
}

TEST_F(DownloadRun, TheFrameAndRingsOfOneBlockLieAroundIt) {
    state.border = 1;
    oneBlock();
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    const QStringList requested = service.requestedTiles();
    // The block is zoom-14 columns 8712..8715, rows 5680..5683, and zoom-13 columns 4356..4357,
    // rows 2840..2841; the frame is two tiles wide, ring 0 lies outside it, ring 1 outside ring 0.
    const QStringList frame = requested.filter(QRegularExpression("^14/"));
    const QStringList rings = requested.filter(QRegularExpression("^13/"));
    EXPECT_EQ(frame.size(), 48);
    EXPECT_EQ(frame.first(), "14/8710/5678");  // left strip, top left corner
    EXPECT_EQ(frame.last(), "14/8715/5685");   // bottom strip, right end
    EXPECT_FALSE(frame.contains("14/8712/5680"));
    EXPECT_EQ(rings.size(), 48);  // ring 0: 20 tiles, ring 1: 28
    EXPECT_EQ(rings.first(), "13/4354/2838");
    EXPECT_EQ(rings.last(), "13/4359/2844");  // ring 1's bottom row ends in a corner fetched before
    EXPECT_TRUE(rings.contains("13/4360/2844"));
    EXPECT_TRUE(rings.contains("13/4353/2837"));
    EXPECT_FALSE(rings.contains("13/4356/2840"));
}

TEST_F(DownloadRun, ACancelledRunResumesAtTheTileThatWasInWork) {
    state.border = 1;
    oneBlock();
    const QStringList all = firstVisits(steps());
    // The click comes while the fifth tile of zoom-13 ring 0 is fetched (a border step counts
    // before it fetches).
    host.onYield = [&] {
        if (counted() == 64 + 48 + 5) backgroundPressed(state, host);
    };
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::cancelled);
    const QStringList first = service.requestedTiles();
    EXPECT_EQ(first, all.mid(0, 64 + 48 + 5));
    EXPECT_TRUE(state.cancel);
    EXPECT_EQ(state.tilesleft, 164);
    EXPECT_EQ(state.resumeat, 164 - 64 - 48 - 5);
    EXPECT_TRUE(host.enabled(Command::download));
    EXPECT_FALSE(host.enabled(Command::Createbmp));
    EXPECT_EQ(host.notices, QStringList({"Download Zoom=15 ok !", "Download Zoom=14 ok !"}));

    // Started again: every tile before the one in work is passed without a look; that one is
    // found in the cache, and the run goes on from there.
    service.reset();
    host.onYield = nullptr;
    host.notices.clear();
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_EQ(service.requestedTiles(), all.mid(64 + 48 + 5));
    EXPECT_EQ(state.tilesleft, 0);
    EXPECT_TRUE(host.enabled(Command::Createbmp));
    EXPECT_EQ(host.notices.size(), 3);

    // A later run over the same area finds every tile in the cache.
    service.reset();
    recount(state, host);
    state.resumeat = state.tilesleft;
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(state.tilesleft, 0);
}

// The count changes after the import (quality, border, area mode): the resume point moves with
// it, so the run fetches the whole area rather than passing over its first steps.
TEST_F(DownloadRun, ARecountMovesTheResumePointWithTheCount) {
    const struct {
        bool quality;
        int border;
        int count;
    } cases[] = {{true, 0, 256}, {false, 1, 164}, {true, 2, 394}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", border " << c.border);
        QDir(Paths(dir.path()).tilesDir()).removeRecursively();
        service.reset();
        host = RecordingHost();
        state.border = 0;
        host.qualityChecked = false;
        oneBlock();
        ASSERT_EQ(state.resumeat, 64);
        host.qualityChecked = c.quality;
        state.border = static_cast<std::int16_t>(c.border);
        recount(state, host);
        EXPECT_EQ(state.resumeat, c.count);
        ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
        EXPECT_EQ(service.requestedTiles(), firstVisits(steps()));
        EXPECT_TRUE(host.enabled(Command::Createbmp));
    }
}

// A typed resume point stays across recounts; when the steps it passes over left tiles out of the
// cache, the run does not end complete: it stops after that level, without its notice, tells how
// many, and goes on from the first of them when started again.
TEST_F(DownloadRun, AResumePointPastUncachedTilesNeverEndsComplete) {
    oneBlock();
    QDir().mkpath(tilesdir);
    for (int x = 17424; x <= 17431; ++x) ASSERT_TRUE(QFile::copy(dir.file("source/globus.jpg"), cached(15, x, 11360)));
    host.texts[Field::Text7] = "40";  // typed: the first 24 steps are to be passed over
    countLeft(state, host);
    state.border = 1;
    recount(state, host);
    ASSERT_EQ(state.tilesleft, 164);
    EXPECT_EQ(state.resumeat, 40);  // kept over the recount

    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::skippedMissing);
    EXPECT_EQ(service.requests().size(), 0u);  // the main area's steps at or after 40 left: none
    EXPECT_TRUE(host.notices.isEmpty());
    EXPECT_FALSE(host.enabled(Command::Createbmp));
    EXPECT_TRUE(host.enabled(Command::download));
    // The first uncached tile is the first of the second row: 164 - 8 steps left at it.
    EXPECT_EQ(state.resumeat, 156);
    EXPECT_EQ(host.texts[Field::Text7], " 156");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].text.startsWith("The download passed over 56 tiles before its resume point"))
        << host.messages[0].text.toStdString();

    // Started again it fetches them, and the rest of the run.
    host.messages.clear();
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_EQ(service.requestedTiles(), firstVisits(steps()).mid(8));
    EXPECT_TRUE(host.enabled(Command::Createbmp));
    EXPECT_EQ(host.notices.size(), 3);
}

TEST_F(DownloadRun, AClickDuringTheLastTileOfABorderPhaseHasNoEffect) {
    state.border = 1;
    oneBlock();
    host.onYield = [this] {
        if (counted() == 64 + 48) backgroundPressed(state, host);  // the frame's last tile is in work
    };
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_EQ(state.tilesleft, 0);
    EXPECT_TRUE(host.enabled(Command::Createbmp));
    EXPECT_EQ(host.notices.size(), 3);
}

// A run works on the source and limits of its start: whatever the window changes while the run
// yields reaches only the next run.
TEST_F(DownloadRun, StaysWithTheSourceAndLimitsOfItsStart) {
    dir.write("providers/first.json", R"({"id": "first", "url": "http://first.provider.test/xyz/{z}/{x}/{y}.jpg"})");
    dir.write("providers/second.json", R"({"id": "second", "url": "http://second.provider.test/xyz/{z}/{x}/{y}.jpg"})");
    const auto provider = [this](const char* id) { return *chooseProvider(dir.path(), id).provider; };
    const auto requestsOf = [this](const QString& tile) {
        const QStringList tiles = service.requestedTiles();
        return tiles.count(tile);
    };
    const struct {
        const char* what;
        std::function<void()> start;   // the settings at the run's start
        std::function<void()> change;  // made once, at the first yield with this many steps counted
        int at;
        int resumeAt;  // 0: the full count
        std::function<void()> check;
    } rows[] = {
        {"after a click in the frame's last tile, another provider is chosen",
         [&] {
             useProvider(state.source, provider("first"));
             state.border = 1;
         },
         [&] {
             backgroundPressed(state, host);
             useProvider(state.source, provider("second"));
         },
         64 + 48, 0,
         [&] {
             const auto requests = service.requests();
             const auto tiles = firstVisits(steps()).size();
             ASSERT_EQ(requests.size(), std::size_t(tiles));
             for (const auto& request : requests) {
                 EXPECT_TRUE(request.url.startsWith("http://first.provider.test/")) << qPrintable(request.url);
             }
             EXPECT_EQ(QDir(Paths(dir.path()).tilesDir("first")).entryList({"*.jpg"}, QDir::Files).size(), tiles);
             EXPECT_FALSE(QFileInfo::exists(Paths(dir.path()).tilesDir("second")));
         }},
        {"the retry limit is lowered",
         [&] { service.answer(15, 17425, 11360, {"status:503"}); },  // the second tile fails for good
         [&] { state.source.net.tries = 1; }, 0, 0, [&] { EXPECT_EQ(requestsOf("15/17425/11360"), 5); }},
        {"the rate is raised", [&] { state.source.net.rate = 10; }, [&] { state.source.net.rate = 0; }, 0,
         10,  // the last ten tiles
         [&] {
             const auto requests = service.requests();
             ASSERT_EQ(requests.size(), 10u);
             EXPECT_GE(requests.back().time - requests.front().time, 9 / 10.0 * 0.9);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        service.reset();
        host = RecordingHost();
        for (const char* id : {"", "first", "second"}) QDir(Paths(dir.path()).tilesDir(id)).removeRecursively();
        serve(googleId, "v=55");
        state.source.net.rate = 0;
        state.source.net.firstRetry = std::chrono::milliseconds(10);
        state.border = 0;
        row.start();
        oneBlock();
        if (row.resumeAt > 0) state.resumeat = row.resumeAt;
        bool changed = false;
        host.onYield = [&] {
            if (!changed && counted() >= row.at) {
                changed = true;
                row.change();
            }
        };
        CurlDownload fresh([this] { host.yield(); }, {}, 1);
        EXPECT_EQ(downloadCommand(state, host, fresh).end, RunEnd::complete);
        host.onYield = nullptr;
        EXPECT_TRUE(changed);
        row.check();
    }
}

TEST_F(DownloadRun, AClickDuringTheLastMainTileCancelsBeforeTheBorder) {
    state.border = 1;
    oneBlock();
    host.onYield = [this] {
        if (counted() == 63) backgroundPressed(state, host);  // the last main tile is in work
    };
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::cancelled);
    EXPECT_EQ(service.requests().size(), 64u);
    EXPECT_TRUE(host.notices.isEmpty());
    EXPECT_TRUE(host.enabled(Command::download));
    EXPECT_FALSE(host.enabled(Command::Createbmp));
    EXPECT_EQ(state.resumeat, 101);  // the last main tile and the 100 border steps
}

TEST_F(DownloadRun, AHumanCheckNobodyCanAnswerEndsTheRunAndKeepsTheCache) {
    state.border = 1;
    oneBlock();
    service.answer(14, 8710, 5678, {"virus"});
    host.onVerification = [](const QString&) { return CheckAnswer::unanswered; };
    EXPECT_EQ(downloadCommand(state, host, downloader).end, RunEnd::unanswered);
    const QStringList requested = service.requestedTiles();
    EXPECT_EQ(requested.last(), "14/8710/5678");
    EXPECT_EQ(QDir(tilesdir).entryList(QDir::Files).size(), requested.size() - 1);
    EXPECT_FALSE(state.runInProgress);
    EXPECT_TRUE(host.enabled(Command::download));
    EXPECT_FALSE(host.enabled(Command::Createbmp));
    EXPECT_EQ(requested.size(), 65);
    EXPECT_EQ(host.texts[Field::Text7], " 99");  // the count at the frame's first tile
}

TEST_F(DownloadRun, ARecountWhileTheRunYieldsChangesWhatTheWindowShowsNeverTheRun) {
    // The corner, border and mode controls stay enabled during a run: at every yield the user
    // widens the area, ticks high quality mode, sets a wider border and the tiles are recounted.
    state.border = 1;
    oneBlock();
    const QStringList all = firstVisits(steps());
    QString recounted;
    host.onYield = [&] {
        host.texts[Field::Text1] = QStringLiteral("11.3");
        host.qualityChecked = true;
        state.border = 3;
        recount(state, host);
        recounted = host.texts[Field::Text7];
    };
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_EQ(service.requestedTiles(), all);
    EXPECT_EQ(host.notices.size(), 3);
    // The window showed each recount; between them the run counted its own steps down, one by
    // one, from the count it started with.
    ASSERT_FALSE(recounted.isEmpty());
    EXPECT_NE(recounted, countText(164));
    QStringList runCounts, expected;
    for (const QString& text : host.countTexts) {
        if (text != recounted) runCounts << text;
    }
    for (int left = 163; left >= 0; --left) expected << countText(left);
    EXPECT_EQ(runCounts, expected);
}

TEST_F(DownloadRun, MakesTheTileCacheWhenItIsMissing) {
    oneBlock();
    ASSERT_FALSE(QDir(Paths(dir.path()).tilesDir()).exists());
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_EQ(QDir(tilesdir).entryList(QDir::Files).size(), 64);
}

// Tiles answered badly, with what a sequential run requests for them: a JPEG that does not load
// is tried again; a main tile that is not found is followed by its parent; a border tile that is
// not found stays missing; a gateway's 502 page is asked for again until the tries are used up.
struct BadAnswers {
    QString tile;
    QStringList answers;
    QStringList requests;
};

const std::vector<BadAnswers> badAnswers = {
    {"15/17426/11361", {"badjpeg", "jpeg"}, {"15/17426/11361", "15/17426/11361"}},
    {"15/17430/11365", {"notfound"}, {"15/17430/11365", "14/8715/5682"}},
    {"14/8711/5679", {"gif"}, {"14/8711/5679"}},
    {"13/4355/2838", {"html"}, QStringList(5, "13/4355/2838")},
};

struct ConcurrentRun : DownloadRun {
    void SetUp() override {
        DownloadRun::SetUp();
        state.border = 1;
        oneBlock();
        for (const BadAnswers& bad : badAnswers) {
            const QStringList zxy = bad.tile.split('/');
            service.answer(zxy[0].toInt(), zxy[1].toInt(), zxy[2].toInt(), bad.answers);
        }
    }
    // The requests of the run made today, one by one: each tile at its first visit, in order.
    QStringList sequentialRequests() const {
        QStringList result;
        for (const QString& tile : firstVisits(steps())) {
            const auto bad = std::find_if(badAnswers.begin(), badAnswers.end(),
                                          [&tile](const BadAnswers& b) { return b.tile == tile; });
            result << (bad == badAnswers.end() ? QStringList{tile} : bad->requests);
        }
        return result;
    }
    QStringList leftovers() const {
        return QDir(tilesdir).entryList(QDir::Files).filter(QRegularExpression(R"(\.jpg\.)"));
    }
};

TEST_F(ConcurrentRun, WithOneConnectionTheRequestsAreTheSequentialOnesInOrder) {
    const QStringList expected = sequentialRequests();
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_EQ(service.requestedTiles(), expected);
    QSet<QString> connections;
    for (const auto& request : service.requests()) connections << request.connection;
    EXPECT_EQ(connections.size(), 1);
}

TEST_F(ConcurrentRun, SeveralConnectionsLeaveWhatOneLeavesStepByStep) {
    const QStringList sequential = sequentialRequests();
    service.answerAll({"slow:20"});
    CurlDownload four([this] { host.yield(); }, {}, 4);
    // The count, the preview and the cache as each step ends.
    QStringList seen;
    host.onYield = [&] { seen << host.texts[Field::Text7] + QStringLiteral(" %1").arg(host.previews); };
    const DownloadReport run = downloadCommand(state, host, four);
    ASSERT_EQ(run.end, RunEnd::complete);

    // Every tile once more, as many times as one connection asks (a tile answered badly is tried
    // again in its step, after its first answer came ahead), and over several connections.
    QStringList requested = service.requestedTiles();
    requested.sort();
    QStringList expected = sequential;
    expected.sort();
    EXPECT_EQ(requested, expected);
    QSet<QString> connections;
    for (const auto& request : service.requests()) connections << request.connection;
    EXPECT_GT(connections.size(), 1);

    // The steps came one at a time in the visiting order: the count went down by one per tile.
    std::vector<QString> counts;
    for (int left = 163; left >= 0; --left) counts.push_back(countText(left));
    EXPECT_EQ(host.countTexts, counts);
    EXPECT_EQ(host.notices.size(), 3);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    // The same cache as one connection makes: the gif and html tiles missing, the rest there.
    QStringList files = fileNames(firstVisits(steps()));
    files.removeAll("14_8711_5679.jpg");
    files.removeAll("13_4355_2838.jpg");
    EXPECT_EQ(QDir(tilesdir).entryList({"*.jpg"}, QDir::Files, QDir::Name), files);
    EXPECT_EQ(run.missing, 2);
    EXPECT_EQ(run.filled, 1);
    EXPECT_EQ(run.fetched, files.size() - 1);
}

TEST_F(ConcurrentRun, AConnectionThatComesFreeWhileAStepWaitsAsksForTheNextTileAtOnce) {
    // The first tile's answer takes long, the others come at once: while the first step waits, the
    // connections that come free go on with the tiles after it instead of standing idle.
    service.answer(15, 17424, 11360, {"slow:4000"});
    CurlDownload four([this] { host.yield(); }, {}, 4);
    ASSERT_EQ(downloadCommand(state, host, four).end, RunEnd::complete);
    const auto requests = service.requests();
    // The first requests go out together, so the slow tile's need not be the first to arrive.
    const auto slow = std::find_if(requests.begin(), requests.end(),
                                   [](const auto& request) { return request.tile() == "15/17424/11360"; });
    ASSERT_NE(slow, requests.end());
    // What arrived before the slow answer left the service was asked while the step waited: the
    // run cannot go on before that answer, however busy the machine.
    const auto duringTheWait = std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
        return request.tile() != slow->tile() && request.time < slow->time + 4.0;
    });
    EXPECT_GT(duringTheWait, 3);  // more than the other three connections took at the start
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(ConcurrentRun, ACheckDropsWhatCameAheadAndRunsOnce) {
    // From the tenth step on, the service refuses every request until the check is answered.
    CurlDownload four([this] { host.yield(); }, {}, 4);
    service.answerAll({"slow:20"});
    bool refusing = false;
    host.onYield = [&] {
        if (counted() == 10 && !refusing) {
            refusing = true;
            service.answerAll({"virus"});
        }
    };
    host.onVerification = [&](const QString&) {
        service.answerAll({"slow:20"});
        return CheckAnswer::continued;
    };
    const DownloadReport run = downloadCommand(state, host, four);
    ASSERT_EQ(run.end, RunEnd::complete);
    EXPECT_EQ(host.verifications.size(), 1);
    EXPECT_EQ(host.countTexts.size(), 164u);
    EXPECT_EQ(run.missing, 2);  // only the gif and the html answers
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(ConcurrentRun, ACancelLeavesNoPartialFilesAndResumesWhereItStopped) {
    CurlDownload four([this] { host.yield(); }, {}, 4);
    service.answerAll({"slow:50"});
    host.onYield = [&] {
        if (counted() == 20) backgroundPressed(state, host);
    };
    ASSERT_EQ(downloadCommand(state, host, four).end, RunEnd::cancelled);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    // What lies under a tile's name was judged in its step: the steps before the cancel.
    EXPECT_EQ(QDir(tilesdir).entryList(QDir::Files).size(), 21);

    host.onYield = nullptr;
    service.answerAll({"jpeg"});
    const DownloadReport again = downloadCommand(state, host, four);
    ASSERT_EQ(again.end, RunEnd::complete);
    EXPECT_EQ(again.missing, 2);
}

// A cache of an earlier version, whose side files lay beside the tiles.
TEST_F(DownloadRun, RemovesWhatEarlierRunsLeftBesideTheTilesAndNothingElse) {
    oneBlock();
    QDir().mkpath(Paths(dir.path()).tilesDir());
    const QString tiles = Paths(dir.path()).tilesDir();
    const QStringList left = {"15_1_2.jpg.part", "15_1_2.jpg.ahead", "15_1_2.jpg.parent", "15_1_2.jpg.parent.part",
                              "15_1_2.jpg.Ab12Cd"};
    const QStringList kept = {"15_1_2.jpg", "notes.txt"};
    for (const QString& name : left + kept) {
        QFile file(tiles + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
#ifndef _WIN32
    // Links under such names, dangling or not, however new: the links go, never what they name.
    QTemporaryDir outside;
    QFile target(outside.filePath("kept.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    ASSERT_TRUE(QFile::link(outside.filePath("nowhere.bin"), tiles + "15_17424_11360.jpg.answer.part"));
    ASSERT_TRUE(QFile::link(target.fileName(), tiles + "15_17425_11360.jpg.part"));
#endif
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    const QStringList files = QDir(tiles).entryList(QDir::Files | QDir::System);
    for (const QString& name : left) EXPECT_FALSE(files.contains(name)) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(files.contains(name)) << name.toStdString();
#ifndef _WIN32
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::System), QStringList{"kept.txt"});
    for (const char* tile : {"15_17424_11360.jpg", "15_17425_11360.jpg"}) {
        EXPECT_FALSE(QFileInfo(tiles + tile).isSymLink()) << tile;
        EXPECT_TRUE(files.contains(tile)) << tile;
    }
    EXPECT_TRUE(files.filter(".part").isEmpty()) << files.join(' ').toStdString();
#endif
}

TEST_F(DownloadRun, RemovesWhatStoppedRunsLeftInTheSideFolderWithoutReadingTheTilesNames) {
    oneBlock();
    const TileCache cache(dir.path(), QString());
    ASSERT_TRUE(cache.make(nullptr));
    const auto write = [](const QString& path, qint64 age) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
    };
    const QString side = cache.sideDir();
    write(side + "15_1_2.jpg.answer.part", 60);
    write(side + "15_1_2.jpg.0123456789abcdef.new", 60);
    write(side + "15_1_3.jpg.answer.part", -60);  // newer than the run's start: another run's
    write(cache.dir() + "15_1_2.jpg.part", 60);   // beside the tiles, where this version writes nothing
    write(side + "notes.txt", 60);                // no side file's name: not the sweep's
#ifndef _WIN32
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.filePath("nowhere.bin"), side + "15_17424_11360.jpg.answer.part"));
#endif
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_EQ(QDir(side).entryList(QDir::Files | QDir::System), QStringList({"15_1_3.jpg.answer.part", "notes.txt"}));
    EXPECT_TRUE(QFile::exists(cache.dir() + "15_1_2.jpg.part"));
    EXPECT_TRUE(cache.has({15, 17424, 11360}));
#ifndef _WIN32
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
#endif
}

TEST_F(DownloadRun, ATileCacheThatCannotBeMadeOrWrittenEndsTheRunWithTheCause) {
    oneBlock();
    const QString tiles = Paths(dir.path()).tilesDir();
    // A file where the cache should be: it can be neither made nor written.
    QFile blocker(QDir::cleanPath(tiles));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DownloadReport run = downloadCommand(state, host, downloader);
    EXPECT_EQ(run.end, RunEnd::cacheFailed);
    EXPECT_FALSE(run.cause.isEmpty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].text.contains("TilesCache")) << host.messages[0].text.toStdString();
    EXPECT_TRUE(service.requests().empty());

    // A cache whose first tile cannot be written (a directory holds its temporary name, which
    // stops root as well) ends the run at that tile.
    QFile::remove(QDir::cleanPath(tiles));
    QDir().mkpath(TileCache(dir.path(), QString()).side({15, 17424, 11360}, TileCache::Side::answer));
    host.messages.clear();
    const DownloadReport refused = downloadCommand(state, host, downloader);
    EXPECT_EQ(refused.end, RunEnd::cacheFailed);
    EXPECT_TRUE(refused.cause.contains(".part")) << refused.cause.toStdString();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.enabled(Command::download));
    EXPECT_EQ(state.tilesleft, 64);

    // A folder under a tile's name: the judged answer cannot take it, and the cause says so.
    QDir(TileCache(dir.path(), QString()).sideDir()).removeRecursively();
    const QString tile = TileCache(dir.path(), QString()).file({15, 17424, 11360});
    QDir().mkpath(tile);
    host.messages.clear();
    const DownloadReport blocked = downloadCommand(state, host, downloader);
    EXPECT_EQ(blocked.end, RunEnd::cacheFailed);
    EXPECT_TRUE(blocked.cause.startsWith(QDir::toNativeSeparators(tile) + " could not be written: "))
        << blocked.cause.toStdString();
    EXPECT_GT(blocked.cause.size(), (QDir::toNativeSeparators(tile) + " could not be written: ").size());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The tile cache cannot be written: " + blocked.cause);
}

#ifndef _WIN32
// A side folder that is a link would have side files written, and old files swept, in whatever
// folder it names: the cache is refused and that folder stays as it was.
TEST_F(DownloadRun, ASideFolderThatIsALinkIsRefusedAndNothingIsSweptThroughIt) {
    oneBlock();
    const TileCache cache(dir.path(), QString());
    QTemporaryDir outside;
    QFile notes(outside.filePath("15_1_2.jpg.answer.part"));  // even a side file's name
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    ASSERT_TRUE(notes.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    notes.close();
    QDir().mkpath(cache.dir());
    ASSERT_TRUE(QFile::link(outside.path(), cache.sideDir().chopped(1)));
    const DownloadReport run = downloadCommand(state, host, downloader);
    EXPECT_EQ(run.end, RunEnd::cacheFailed);
    EXPECT_TRUE(run.cause.contains("is a link")) << run.cause.toStdString();
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{"15_1_2.jpg.answer.part"});
    cache.removeLeftovers(QDateTime::currentDateTime());
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{"15_1_2.jpg.answer.part"});
}
#endif

// The terminal keeps a Ctrl-C made during the last tile of a border phase.
struct KeepingHost : RecordingHost {
    bool keepsCancel() const override { return true; }
};

TEST_F(DownloadRun, ACancelKeptByTheHostDuringTheFramesLastTileStopsBeforeTheRings) {
    KeepingHost terminal;
    state.border = 1;
    oneBlock();
    terminal.texts = host.texts;
    terminal.commandEnabled = host.commandEnabled;
    terminal.onYield = [&] {
        if (int(terminal.countTexts.size()) == 64 + 48) backgroundPressed(state, terminal);
    };
    ASSERT_EQ(downloadCommand(state, terminal, downloader).end, RunEnd::cancelled);
    EXPECT_EQ(service.requestedTiles().filter(QRegularExpression("^13/")).size(), 0);
    EXPECT_EQ(terminal.notices.size(), 2);
    EXPECT_TRUE(terminal.enabled(Command::download));
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// A service in trouble, one block, one connection: what the run asks for and how it ends.
struct ServiceTrouble : DownloadRun {
    void SetUp() override {
        DownloadRun::SetUp();
        oneBlock();
    }
    int requestsAtZoom(int zoom) const {
        int count = 0;
        for (const auto& request : service.requests()) count += request.z == zoom;
        return count;
    }
};

TEST_F(ServiceTrouble, ATileTheServiceFailsIsNeverFilledAndARowOfThemStopsTheRun) {
    const struct {
        const char* name;
        std::function<void(FakeTileService&)> answers;
        RunEnd end;
        int fetched, filled, missing, requests, parentRequests;
        QString lastFailure;
        int resumeat;    // for a stopped run
        int inARow = 5;  // the tiles of the row that stopped it
    } cases[] = {
        {"the first request of each tile is refused with 429",
         [](FakeTileService& s) {
             s.answerEach({"status:429", "jpeg"});
         },
         RunEnd::complete, 64, 0, 0, 128, 0, "HTTP 429 Too Many Requests", 0},
        {"one gateway page among good tiles", [](FakeTileService& s) { s.answer(15, 17426, 11362, {"html"}); },
         RunEnd::complete, 63, 0, 1, 68, 0, "HTTP 502 Bad Gateway", 0},
        {"a 404 with a picture: no tile", [](FakeTileService& s) { s.answer(15, 17426, 11362, {"errjpeg:404"}); },
         RunEnd::complete, 63, 1, 0, 65, 1, "", 0},
        {"down for good", [](FakeTileService& s) { s.answerAll({"status:503"}); }, RunEnd::serviceFailed, 0, 0, 5, 25,
         0, "HTTP 503 Service Unavailable", 64},
        {"no connection for good", [](FakeTileService& s) { s.answerAll({"nothing"}); }, RunEnd::serviceFailed, 0, 0, 5,
         25, 0, "", 64},
        {"down from the second row on",
         [](FakeTileService& s) {
             for (int x = 17424; x <= 17431; ++x) s.answer(15, x, 11361, {"status:500"});
         },
         RunEnd::serviceFailed, 8, 0, 5, 8 + 25, 0, "HTTP 500 Internal Server Error", 56},
        // Each forbidden tile's parent is asked once; ten such tiles in a row end the run.
        {"forbidden for good", [](FakeTileService& s) { s.answerAll({"status:403"}); }, RunEnd::serviceFailed, 0, 0, 10,
         20, 10, "HTTP 403 Forbidden", 54, 10},
        // Any refusal that every tile and its parent get stops the run the same way, naming it.
        {"a wrong key", [](FakeTileService& s) { s.answerAll({"status:401"}); }, RunEnd::serviceFailed, 0, 0, 10, 20,
         10, "HTTP 401 Unauthorized", 54, 10},
        {"a captive portal's page", [](FakeTileService& s) { s.answerAll({"page"}); }, RunEnd::serviceFailed, 0, 0, 10,
         20, 10, "the service answers a page that is no picture", 54, 10},
        {"pictures of 512 pixels", [](FakeTileService& s) { s.answerAll({"sizedjpeg:512"}); }, RunEnd::serviceFailed, 0,
         0, 10, 20, 10, "the service answers pictures of 512 x 512 pixels; only tiles of 256 x 256 are supported", 54,
         10},
        // An answer cut off is a failed transfer: asked for again, never filled.
        {"cut answers for good", [](FakeTileService& s) { s.answerAll({"truncclose"}); }, RunEnd::serviceFailed, 0, 0,
         5, 25, 0, "the answer is no whole picture (cut off, or it does not decode)", 64},
        {"one cut answer among good tiles", [](FakeTileService& s) { s.answer(15, 17426, 11362, {"cutjpeg"}); },
         RunEnd::complete, 63, 0, 1, 68, 0, "the answer is no whole picture (cut off, or it does not decode)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        QDir(Paths(dir.path()).tilesDir()).removeRecursively();
        host.messages.clear();
        recount(state, host);
        state.resumeat = state.tilesleft;
        c.answers(service);
        CurlDownload fresh([this] { host.yield(); }, {}, 1);
        const DownloadReport run = downloadCommand(state, host, fresh);
        EXPECT_EQ(run.end, c.end);
        EXPECT_EQ(run.fetched, c.fetched);
        EXPECT_EQ(run.filled, c.filled);
        EXPECT_EQ(run.missing, c.missing);
        EXPECT_EQ(int(service.requests().size()), c.requests);
        EXPECT_EQ(requestsAtZoom(14), c.parentRequests);
        if (!c.lastFailure.isEmpty()) {
            EXPECT_EQ(run.lastFailure, c.lastFailure);
        }
        EXPECT_FALSE(QFile::exists(Paths(dir.path()).tilesDir() + "filled_tiles.txt") && c.filled == 0);
        if (c.end == RunEnd::serviceFailed) {
            EXPECT_EQ(state.resumeat, c.resumeat);
            EXPECT_EQ(run.cause, run.lastFailure);
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_TRUE(host.messages[0].text.contains(QStringLiteral("failed for %1 tiles in a row").arg(c.inARow)))
                << host.messages[0].text.toStdString();
            // The resumed run asks first for the tiles the service failed.
            service.reset();
            const RunEnd resumed = downloadCommand(state, host, fresh).end;
            EXPECT_EQ(service.requests().front().y, c.resumeat == 64 ? 11360 : 11361);
            EXPECT_EQ(int(service.requests().size()), c.resumeat);
            if (c.inARow == 10) {
                // The forbidden tiles it passed over are still missing: it does not end complete,
                // and the next run goes back for them.
                EXPECT_EQ(resumed, RunEnd::skippedMissing);
                EXPECT_EQ(state.resumeat, 64);
                service.reset();
                ASSERT_EQ(downloadCommand(state, host, fresh).end, RunEnd::complete);
                EXPECT_EQ(int(service.requests().size()), 10);
            } else {
                EXPECT_EQ(resumed, RunEnd::complete);
            }
        }
    }
}

// A cancel while a transfer hangs, or while the run waits as the service asked, ends the run at
// once: nothing is filled after it, and the tile is left to the resume point.
TEST_F(ServiceTrouble, ACancelEndsAHangingTransferOrAWaitAtOnce) {
    const struct {
        const char* answer;
        bool waitShown;
    } cases[] = {{"silent", false}, {"status:503:30", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        service.reset();
        QDir(Paths(dir.path()).tilesDir()).removeRecursively();
        host.statuses.clear();
        recount(state, host);
        state.resumeat = state.tilesleft;
        service.answer(15, 17425, 11360, {c.answer});
        int yields = 0;
        host.onYield = [&] {
            // Once the second tile's request has gone out (or its wait is shown), a little later.
            if (!state.cancel && !host.countTexts.empty() && ++yields > 20) backgroundPressed(state, host);
        };
        CurlDownload fresh([this] { host.yield(); }, {}, 1);
        EXPECT_EQ(downloadCommand(state, host, fresh).end, RunEnd::cancelled);
        host.onYield = nullptr;
        EXPECT_EQ(service.requestedTiles(), QStringList({"15/17424/11360", "15/17425/11360"}));
        EXPECT_EQ(state.resumeat, 63);
        EXPECT_FALSE(QFile::exists(cached(15, 17425, 11360)));
        if (c.waitShown) {
            ASSERT_EQ(host.statuses.size(), 1);
            EXPECT_EQ(host.statuses[0],
                      "HTTP 503 Service Unavailable: asking again in 30 s, as the service asked "
                      "(Retry-After)");
        }
    }
}

TEST_F(ServiceTrouble, KeepsTheRunsPaceWithReadAhead) {
    state.source.net.rate = 40;
    CurlDownload four([this] { host.yield(); }, {}, 4);
    ASSERT_EQ(downloadCommand(state, host, four).end, RunEnd::complete);
    ASSERT_EQ(service.requests().size(), 64u);
    // At most 21 requests within half a second (20 intervals of a 40th), and room for two arrivals
    // a busy machine held back; four connections without the pace would send them in a rush.
    EXPECT_LE(FakeTileService::mostWithin(service.requests(), 0.5), 21 + 2);
}

// The pace limits requests a second, not transfers in flight: with answers slower than the pace's
// gap, the run keeps several connections busy (one at a time would make it as slow as the service).
TEST_F(ServiceTrouble, ThePaceSpreadsOverTheConnections) {
    state.source.net.rate = 8;
    state.resumeat = 24;  // the last three rows
    service.answerAll({"slow:600"});
    CurlDownload eight([this] { host.yield(); }, {}, 8);
    ASSERT_EQ(downloadCommand(state, host, eight).end, RunEnd::complete);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 24u);
    QSet<QString> connections;
    for (const auto& request : requests) connections << request.connection;
    EXPECT_GE(connections.size(), 3);
    // And the pace holds: no second holds more than its eight requests (and one at its edge).
    for (const auto& first : requests) {
        const auto within = std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
            return request.time >= first.time && request.time < first.time + 1.0;
        });
        EXPECT_LE(within, 9);
    }
}

// Busy answers to requests that were in flight together are one episode: one wait as the service
// asked, one slow-down, and their tiles asked for again at once.
TEST_F(ServiceTrouble, OneBurstOfBusyAnswersInFlightTogetherCostsOneWait) {
    state.source.net.rate = 0;
    state.source.net.slowestRate = 0.25;  // as a run has it
    state.resumeat = 8;                   // the last row
    for (int x = 17424; x <= 17431; ++x) service.answer(15, x, 11367, {"status:429:1", "jpeg"});
    CurlDownload eight([this] { host.yield(); }, {}, 8);
    const DownloadReport run = downloadCommand(state, host, eight);
    ASSERT_EQ(run.end, RunEnd::complete);
    EXPECT_EQ(run.fetched, 8);
    EXPECT_EQ(service.requests().size(), 16u);
    // The first answer's wait is the only one shown; the others were asked for again at once.
    EXPECT_EQ(host.statuses.filter("asking again").size(), 1) << host.statuses.join('|').toStdString();
}

// A run without a limit slows down by itself once the service says it is busy.
TEST_F(ServiceTrouble, A429SlowsARunWithoutALimit) {
    state.source.net.rate = 0;
    state.source.net.slowestRate = 0.25;  // as a run has it
    state.resumeat = 8;                   // the last row only
    service.answer(15, 17424, 11367, {"status:429", "jpeg"});
    downloadCommand(state, host, downloader);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 9u);
    EXPECT_EQ(requests[0].tile(), "15/17424/11367");
    // From the 429 on, at most 8 requests a second (half of what a run without a limit takes): at
    // most 5 within half a second, and room for two arrivals a busy machine held back. At 16 a
    // second, the eight after the 429 would come within half a second.
    EXPECT_LE(FakeTileService::mostWithin(requests, 0.5), 5 + 2);
}

}  // namespace
}  // namespace ts::test
