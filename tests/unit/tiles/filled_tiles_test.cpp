#include <QFile>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/cache/filled_tiles.h"
#include "core/cache/tile_cache.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "core/tiles/download_run.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/refetch_filled.h"
#include "tile_fixture.h"
#include "write_limit.h"

namespace ts::test {
namespace {

using Tiles = std::set<Tile>;

struct FilledRecord : ::testing::Test {
    QTemporaryDir dir;
    QString tilesdir = dir.path() + "/";
    QString record = filledRecordFile(tilesdir);

    void writeRecord(const QByteArray& text) const {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray recordText() const {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeTile(Tile tile) const {
        ASSERT_TRUE(
            TileFixture::plain(Qt::darkGreen).save(tilesdir + Paths::tileName(tile.zoom, tile.x, tile.y), "jpeg"));
    }
    bool cached(Tile tile) const { return QFile::exists(tilesdir + Paths::tileName(tile.zoom, tile.x, tile.y)); }
};

TEST_F(FilledRecord, AppendsWholeLinesAndReadsEachTileOnce) {
    EXPECT_TRUE(readFilled(tilesdir).empty());
    ASSERT_TRUE(recordFilled(tilesdir, {15, 17426, 11363}));
    ASSERT_TRUE(recordFilled(tilesdir, {16, 34849, 22720}));
    ASSERT_TRUE(recordFilled(tilesdir, {15, 17426, 11363}));
    EXPECT_EQ(recordText(), "15_17426_11363\r\n16_34849_22720\r\n15_17426_11363\r\n");
    EXPECT_EQ(readFilled(tilesdir), (Tiles{{15, 17426, 11363}, {16, 34849, 22720}}));
}

TEST_F(FilledRecord, ReadsOnlyWholeLinesThatNameATile) {
    const struct {
        const char* text;
        Tiles tiles;
    } cases[] = {
        {"15_1_2\r\n15_3_4", {{15, 1, 2}}},                             // a line torn by a crash
        {"15_1_2\n15_3_4\n", {{15, 1, 2}, {15, 3, 4}}},                 // LF alone
        {"15_1_2\r\n\r\nx_1_2\r\n15_1\r\n15_1_2_3\r\n", {{15, 1, 2}}},  // lines of no tile
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeRecord(c.text);
        EXPECT_EQ(readFilled(tilesdir), c.tiles);
    }
}

TEST_F(FilledRecord, ATornLastLineDoesNotSwallowTheNextTile) {
    writeRecord("15_1_2\r\n15_17");
    ASSERT_TRUE(recordFilled(tilesdir, {15, 3, 4}));
    EXPECT_EQ(readFilled(tilesdir), (Tiles{{15, 1, 2}, {15, 3, 4}}));
}

TEST_F(FilledRecord, ForgettingRewritesTheRestOnlyWhenATileWasListed) {
    writeRecord("15_1_2\r\n15_3_4\r\n15_5_");
    ASSERT_TRUE(forgetFilled(tilesdir, {{15, 9, 9}}));
    EXPECT_EQ(recordText(), "15_1_2\r\n15_3_4\r\n15_5_");  // untouched

    ASSERT_TRUE(forgetFilled(tilesdir, {{15, 1, 2}, {15, 9, 9}}));
    EXPECT_EQ(recordText(), "15_3_4\r\n");
    ASSERT_TRUE(forgetFilled(tilesdir, {{15, 3, 4}}));
    EXPECT_EQ(recordText(), "");
    // No temporary file is left beside the record.
    EXPECT_EQ(QDir(tilesdir).entryList(QDir::Files), QStringList{"filled_tiles.txt"});
}

TEST_F(FilledRecord, AFullDiskLeavesTheRecordAsItWasAndSaysWhy) {
    // Large enough that its rewrite fails in the middle, as it did when records of other tiles
    // were lost to a cut rewrite.
    QByteArray text;
    for (int i = 0; i < 3000; ++i) text += QByteArray::number(15) + "_" + QByteArray::number(17000 + i) + "_9000\r\n";
    text += "15_1_2\r\n";
    writeRecord(text);
    QString forgetting, recording;
    {
        test::WriteLimit full(16 * 1024);
        if (!full.active()) GTEST_SKIP() << "no write limit on this system";
        EXPECT_FALSE(forgetFilled(tilesdir, {{15, 1, 2}}, &forgetting));
        EXPECT_FALSE(recordFilled(tilesdir, {15, 3, 4}, &recording));
    }
    EXPECT_EQ(recordText(), text);
    EXPECT_EQ(forgetting, QDir::toNativeSeparators(record) + ": File too large");
    EXPECT_EQ(recording, QDir::toNativeSeparators(record) + ": File too large");
    EXPECT_EQ(QDir(tilesdir).entryList(QDir::Files | QDir::Hidden), QStringList{"filled_tiles.txt"});
}

TEST_F(FilledRecord, TheCacheNamesEveryFileOfATileAndTheRecordInItsFolder) {
    const TileCache services(dir.path(), QString());
    const TileCache provider(dir.path(), QStringLiteral("p"));
    EXPECT_EQ(services.dir(), Paths(dir.path()).tilesDir());
    EXPECT_EQ(provider.dir(), Paths(dir.path()).tilesDir("p"));
    const Tile tile{15, 17424, 11360};
    const QString file = provider.dir() + "15_17424_11360.jpg";
    EXPECT_EQ(provider.file(tile), file);
    // Side files in a folder of their own, which no provider's id can name.
    const QString side = provider.dir() + ".unfinished/15_17424_11360.jpg";
    EXPECT_EQ(provider.sideDir(), provider.dir() + ".unfinished/");
    EXPECT_EQ(provider.side(tile, TileCache::Side::parent), side + ".parent");
    EXPECT_EQ(provider.side(tile, TileCache::Side::answer), side + ".answer.part");
    EXPECT_EQ(provider.recordFile(), provider.dir() + "filled_tiles.txt");
}

#ifndef _WIN32
// The record file's identity: a rewrite replaces the file, an append keeps it.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(FilledRecord, ACacheKeepsWhatItReadSeesChangesOnDiskAndRewritesOnlyForAListedTile) {
    const TileCache cache = TileCache::at(tilesdir);
    ASSERT_TRUE(cache.recordFilled({15, 1, 2}));
    EXPECT_EQ(cache.filled(), (Tiles{{15, 1, 2}}));
    // Another writer (another run, the window's re-fetch) changes the record: the cache sees it.
    ASSERT_TRUE(recordFilled(tilesdir, {15, 3, 4}));
    EXPECT_EQ(cache.filled(), (Tiles{{15, 1, 2}, {15, 3, 4}}));
    EXPECT_TRUE(cache.isFilled({15, 3, 4}));

    const ino_t before = inodeOf(record);
    ASSERT_NE(before, 0u);
    ASSERT_TRUE(cache.forgetFilled({{15, 9, 9}}));
    EXPECT_EQ(inodeOf(record), before);  // nothing listed: not rewritten
    ASSERT_TRUE(cache.forgetFilled({{15, 1, 2}, {15, 9, 9}}));
    EXPECT_NE(inodeOf(record), before);
    EXPECT_EQ(recordText(), "15_3_4\r\n");
    EXPECT_EQ(cache.filled(), (Tiles{{15, 3, 4}}));
    // A copy shares what was read; a record removed on disk lists nothing.
    QFile::remove(record);
    EXPECT_TRUE(TileCache(cache).filled().empty());
}
#endif

TEST_F(FilledRecord, ClearingTakesTheStripsFilledTilesFromCacheAndRecord) {
    // The strip: zoom 15, columns 100..107, rows 200..207.
    const TileStrip strip{StepPhase::mainArea, 0, 15, {200, 207}, {100, 107}};
    const Tile inside{15, 100, 207}, gone{15, 107, 200}, whole{15, 101, 201};
    const Tile otherZoom{16, 200, 400}, left{15, 99, 200}, below{15, 100, 208};
    for (Tile tile : {inside, whole, otherZoom, left, below}) writeTile(tile);
    for (Tile tile : {inside, gone, otherZoom, left, below}) ASSERT_TRUE(recordFilled(tilesdir, tile));

    const std::vector<Tile> removed = clearFilled(TileCache::at(tilesdir), strip);
    EXPECT_EQ(Tiles(removed.begin(), removed.end()), (Tiles{inside, gone}));
    EXPECT_FALSE(cached(inside));
    EXPECT_TRUE(cached(whole));
    EXPECT_EQ(readFilled(tilesdir), (Tiles{otherZoom, left, below}));
    for (Tile tile : {otherZoom, left, below}) EXPECT_TRUE(cached(tile));

    // What became of them after a run: one came whole, one was filled again, one stayed away.
    const Tile third{15, 102, 202};
    writeTile(inside);
    writeTile(gone);
    ASSERT_TRUE(recordFilled(tilesdir, gone));
    const RefetchOutcome outcome = refetchOutcome(TileCache::at(tilesdir), {inside, gone, third});
    EXPECT_EQ(outcome.whole, 1);
    EXPECT_EQ(outcome.filledAgain, 1);
    EXPECT_EQ(outcome.missing, 1);
    EXPECT_EQ(refetchSummary(outcome), "Filled tiles fetched again: 3 (1 whole, 1 filled again, 1 missing)");

    // A filled tile that cannot be removed (a folder holds its name) stays listed, and the first
    // such file is named with the system's reason.
    const Tile stuck{15, 103, 203};
    QDir().mkpath(tilesdir + Paths::tileName(15, 103, 203) + "/inside");
    ASSERT_TRUE(recordFilled(tilesdir, stuck));
    QString problem;
    const std::vector<Tile> second = clearFilled(TileCache::at(tilesdir), strip, nullptr, &problem);
    EXPECT_EQ(Tiles(second.begin(), second.end()), (Tiles{gone}));
    EXPECT_TRUE(problem.startsWith(QDir::toNativeSeparators(tilesdir + Paths::tileName(15, 103, 203)) + ": "))
        << problem.toStdString();
    EXPECT_EQ(readFilled(tilesdir).count(stuck), 1u);
}

// The download records what its fallback fills and forgets what arrives whole.
using FilledByDownload = TileFixture;

TEST_F(FilledByDownload, TheFallbackRecordsTheTileAtTheMainZoom) {
    const struct {
        bool high;
        Tile missing;
    } cases[] = {{false, {15, 17427, 11360}}, {true, {16, 34849, 22720}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.high);
        QFile::remove(filledRecordFile(tilesdir));
        oneBlock();
        host.qualityChecked = c.high;
        recount(state, host);
        state.resumeat = state.tilesleft;
        service.reset();
        // A tile whose parent cannot be had either is not recorded.
        service.answer(c.missing.zoom, c.missing.x, c.missing.y, {"notfound"});
        service.answer(c.missing.zoom, c.missing.x + 2, c.missing.y, {"notfound"});
        service.answer(c.missing.zoom - 1, (c.missing.x + 2) / 2, c.missing.y / 2, {"notfound"});
        ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
        EXPECT_EQ(readFilled(tilesdir), Tiles{c.missing});
        EXPECT_TRUE(QFile::exists(cached(c.missing.zoom, c.missing.x, c.missing.y)));
        EXPECT_FALSE(QFile::exists(cached(c.missing.zoom, c.missing.x + 2, c.missing.y)));
    }
}

#ifndef _WIN32
TEST_F(FilledByDownload, ARecordThatCannotLetAWholeTileGoEndsTheFetchAndTheTileIsFetchedAgainLater) {
    // A record long enough that its rewrite fails on a nearly full disk, listing the tile.
    const Tile tile{15, 17424, 11360};
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(recordFilled(tilesdir, {15, 1000 + i, 9000}));
    ASSERT_TRUE(recordFilled(tilesdir, tile));
    {
        test::WriteLimit full(16 * 1024);
        if (!full.active()) GTEST_SKIP() << "no write limit on this system";
        EXPECT_EQ(fetch(transfers, tile), TileOutcome::unwritable);
    }
    EXPECT_TRUE(transfers.lastFailure().endsWith(": File too large")) << transfers.lastFailure().toStdString();
    EXPECT_FALSE(QFile::exists(cached(tile))) << "a whole tile that the record still lists";
    // With room again, the tile comes and leaves the record.
    ASSERT_EQ(fetch(transfers, tile), TileOutcome::usable);
    EXPECT_EQ(readFilled(tilesdir).count(tile), 0u);
    EXPECT_EQ(readFilled(tilesdir).size(), 3000u);
}
#endif

TEST_F(FilledByDownload, ATileThatArrivesWholeLeavesTheRecord) {
    // A filled tile whose file the user deleted; the other stays listed.
    ASSERT_TRUE(recordFilled(tilesdir, {15, 17424, 11360}));
    ASSERT_TRUE(recordFilled(tilesdir, {15, 17425, 11360}));
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        host.hasPreview = preview;
        QFile::remove(cached(15, 17424, 11360));
        ASSERT_TRUE(recordFilled(tilesdir, {15, 17424, 11360}));
        ASSERT_EQ(fetch(transfers, {15, 17424, 11360}), TileOutcome::usable);
        EXPECT_EQ(readFilled(tilesdir), (Tiles{{15, 17425, 11360}}));
    }
}

}  // namespace
}  // namespace ts::test
