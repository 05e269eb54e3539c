#include <QFile>
#include <QRegularExpression>

#include "core/geo/tile_steps.h"
#include "core/tiles/download_run.h"
#include "tile_fixture.h"

namespace ts::test {
namespace {

struct DownloadRun : TileFixture {
    void SetUp() override {
        TileFixture::SetUp();
        // The run makes the cache itself.
        QDir(state.tilesdir).removeRecursively();
        state.tilesdir.clear();
    }

    // Every tile step of the run for the current fields, as "z/x/y", in visiting order.
    QStringList steps() const {
        QStringList result;
        for (const TileStrip& strip : downloadStrips(TileArea::of(state), host.qualityChecked, state.border)) {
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

        ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::complete);
        EXPECT_EQ(state.tilesleft, 0);
        ASSERT_EQ(int(host.countTexts.size()), c.count);
        EXPECT_EQ(host.countTexts.back(), " 0");
        // The twice-visited ring corners are fetched at their first visit only.
        const QStringList fetched = firstVisits(visits);
        EXPECT_EQ(service.requestedTiles(), fetched);
        EXPECT_EQ(fetched.size(), c.count - (c.border > 0 ? 2 * (c.border + 1) : 0));
        EXPECT_EQ(QDir(state.tilesdir).entryList(QDir::Files, QDir::Name), fileNames(fetched));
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
    ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::complete);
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
    ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::cancelled);
    const QStringList first = service.requestedTiles();
    EXPECT_EQ(first, all.mid(0, 64 + 48 + 5));
    EXPECT_FALSE(state.running);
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
    ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::complete);
    EXPECT_EQ(service.requestedTiles(), all.mid(64 + 48 + 5));
    EXPECT_EQ(state.tilesleft, 0);
    EXPECT_TRUE(host.enabled(Command::Createbmp));
    EXPECT_EQ(host.notices.size(), 3);

    // A later run over the same area finds every tile in the cache.
    service.reset();
    recount(state, host);
    state.resumeat = state.tilesleft;
    ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::complete);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(state.tilesleft, 0);
}

TEST_F(DownloadRun, AClickDuringTheLastTileOfABorderPhaseHasNoEffect) {
    state.border = 1;
    oneBlock();
    host.onYield = [this] {
        if (counted() == 64 + 48) backgroundPressed(state, host);  // the frame's last tile is in work
    };
    ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::complete);
    EXPECT_EQ(state.tilesleft, 0);
    EXPECT_TRUE(host.enabled(Command::Createbmp));
    EXPECT_EQ(host.notices.size(), 3);
}

TEST_F(DownloadRun, AClickDuringTheLastMainTileCancelsBeforeTheBorder) {
    state.border = 1;
    oneBlock();
    host.onYield = [this] {
        if (counted() == 63) backgroundPressed(state, host);  // the last main tile is in work
    };
    ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::cancelled);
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
    EXPECT_EQ(downloadrun(state, host, downloader), RunEnd::unanswered);
    const QStringList requested = service.requestedTiles();
    EXPECT_EQ(requested.last(), "14/8710/5678");
    EXPECT_EQ(QDir(state.tilesdir).entryList(QDir::Files).size(), requested.size() - 1);
    EXPECT_FALSE(state.running);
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
    ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::complete);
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
    ASSERT_EQ(downloadrun(state, host, downloader), RunEnd::complete);
    EXPECT_EQ(state.tilesdir, Paths(dir.path()).tilesDir());
    EXPECT_EQ(QDir(state.tilesdir).entryList(QDir::Files).size(), 64);
}

}  // namespace
}  // namespace ts::test
