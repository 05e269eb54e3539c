#include <QFile>
#include <QFileInfo>

#include "core/cache/filled_tiles.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "core/tiles/download_run.h"
#include "core/tiles/parent_fill.h"
#include "tile_fixture.h"

namespace ts::test {
namespace {

// True when every quantisation table of the JPEG is all ones, as quality 100 writes them.
bool writtenAtQuality100(const QByteArray& jpeg) {
    const qsizetype at = jpeg.indexOf("\xFF\xDB");
    if (at < 0) return false;
    const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
    for (qsizetype table = at + 4; table < at + 2 + length; table += 65) {
        for (int i = 1; i <= 64; ++i) {
            if (jpeg[table + i] != 1) return false;
        }
    }
    return true;
}

struct MainArea : TileFixture {
    // Checks that the tile's file holds the given quarter of the parent, enlarged to a whole tile.
    // The fake's tiles are flat 8 x 8 blocks, so at the centre of a parent block the enlarged
    // quarter shows that block's colour exactly.
    void expectFilledFrom(int z, int x, int y, int parentX, int parentY, QPoint quarter) {
        SCOPED_TRACE(QStringLiteral("tile %1/%2/%3").arg(z).arg(x).arg(y).toStdString());
        QFile file(cached(z, x, y));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(writtenAtQuality100(bytes));
        const QImage tile = QImage::fromData(bytes);
        const QImage parent = QImage::fromData(service.tileJpeg(z - 1, parentX, parentY));
        ASSERT_EQ(tile.size(), QSize(256, 256));
        for (const int p : {8, 136, 248}) {
            for (const int q : {8, 136, 248}) {
                EXPECT_LE(colorDistance(tile.pixel(p, q), parent.pixel(quarter.x() + p / 2, quarter.y() + q / 2)), 3)
                    << p << "," << q;
            }
        }
    }
};

TEST_F(MainArea, FillsAMissingTileWithTheQuarterOfItsParentThatItsParityChooses) {
    oneBlock();
    const struct {
        int x, y, parentX, parentY;
        QPoint quarter;
    } cases[] = {
        {17424, 11360, 8712, 5680, {0, 0}},      // even, even: top left
        {17427, 11360, 8713, 5680, {128, 0}},    // odd, even: top right
        {17426, 11363, 8713, 5681, {0, 128}},    // even, odd: bottom left
        {17429, 11365, 8714, 5682, {128, 128}},  // odd, odd: bottom right
    };
    for (const auto& c : cases) service.answer(15, c.x, c.y, {"notfound"});

    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_FALSE(state.cancel);
    EXPECT_EQ(state.tilesleft, 0);
    for (const auto& c : cases) expectFilledFrom(15, c.x, c.y, c.parentX, c.parentY, c.quarter);

    // Every tile of the block is in the cache; no parent is stored under its own name.
    EXPECT_EQ(cacheFiles().size(), 64);
    for (const QString& name : cacheFiles()) EXPECT_TRUE(name.startsWith("15_")) << name.toStdString();
    const QStringList requested = service.requestedTiles();
    EXPECT_EQ(requested.size(), 68);
    EXPECT_EQ(requested.indexOf("14/8713/5680"), requested.indexOf("15/17427/11360") + 1);
}

TEST_F(MainArea, InHighQualityModeTheParentIsAZoom15Tile) {
    oneBlock();
    host.qualityChecked = true;
    recount(state, host);
    state.resumeat = state.tilesleft;
    service.answer(16, 34849, 22720, {"notfound"});

    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_EQ(state.tilesleft, 0);
    EXPECT_EQ(cacheFiles().size(), 256);
    expectFilledFrom(16, 34849, 22720, 17424, 11360, {128, 0});
    const QStringList requested = service.requestedTiles();
    EXPECT_EQ(requested.first(), "16/34848/22720");
    EXPECT_EQ(requested.last(), "16/34863/22735");
    EXPECT_EQ(requested.indexOf("15/17424/11360"), requested.indexOf("16/34849/22720") + 1);
}

TEST_F(MainArea, AParentThatCannotBeHadLeavesTheTileMissing) {
    const struct {
        QStringList parent;
        bool filled;
        int parentRequests;
        TileOutcome outcome = TileOutcome::missing;
    } cases[] = {
        {{"gif"}, false, 1},  // and no placeholder in the preview
        {{"png"}, false, 1},
        {{"short"}, false, 1},
        {{"notfound"}, false, 1},
        {{"errjpeg:404"}, false, 1},  // a "no imagery" picture is no parent
        // A parent cut off, or one that does not decode, is a failed try like a broken transfer.
        {{"truncclose"}, false, 5, TileOutcome::failed},
        {{"nothing"}, false, 5, TileOutcome::failed},
        {{"html"}, false, 5, TileOutcome::failed},
        {{"badjpeg"}, false, 5, TileOutcome::failed},
        {{"status:401"}, false, 1, TileOutcome::refused},
        {{"badjpeg", "badjpeg", "jpeg"}, true, 3, TileOutcome::usable},
        {{"status:503", "jpeg"}, true, 2, TileOutcome::usable},
        {{"picture"}, false, 1},  // the parent's picture is never the tile itself
    };
    const Tile tile{15, 17426, 11363};
    for (const auto& c : cases) {
        const std::string label = c.parent.join(',').toStdString();
        service.reset();
        service.answer(14, 8713, 5681, c.parent);
        host.preview = QImage();
        QFile::remove(cached(tile));

        CurlDownload fresh;  // no kept connection, which libcurl would try twice
        ReadAhead freshTransfers(fresh);
        EXPECT_EQ(fillfromparent(state.source, control, host, freshTransfers, cache(), tile), c.outcome) << label;
        EXPECT_EQ(QFile::exists(cached(tile)), c.filled) << label;
        EXPECT_EQ(host.preview.isNull(), !c.filled) << label;
        EXPECT_EQ(int(service.requests().size()), c.parentRequests) << label;
        EXPECT_EQ(service.requestedTiles().value(0), "14/8713/5681") << label;
        EXPECT_TRUE(cacheFiles().filter("14_").isEmpty()) << label;
    }
}

TEST_F(MainArea, AParentRefusalIsVerifiedWithTheParentsAddress) {
    service.answer(14, 8713, 5681, {"virus", "jpeg"});
    host.onVerification = [](const QString&) { return CheckAnswer::continued; };
    const Tile tile{15, 17426, 11363};
    ASSERT_EQ(fillfromparent(state.source, control, host, transfers, cache(), tile), TileOutcome::usable);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(host.verifications, QStringList{requests[0].url});
    EXPECT_EQ(host.navigated, QStringList({requests[0].url, requests[0].url}));
    expectFilledFrom(15, 17426, 11363, 8713, 5681, {0, 128});

    host.onVerification = [](const QString&) { return CheckAnswer::unanswered; };
    service.answer(14, 8713, 5681, {"virus"});
    QFile::remove(cached(tile));
    EXPECT_EQ(fillfromparent(state.source, control, host, transfers, cache(), tile), TileOutcome::unanswered);
    EXPECT_FALSE(QFile::exists(cached(tile)));
}

// A download that notes the file of every transfer.
struct NotingDownload : UrlDownload {
    UrlDownload& real;
    QStringList files;
    explicit NotingDownload(UrlDownload& d) : real(d) {}
    DownloadResult download(const QString& address, const QString& file, Landing landing) override {
        files << QFileInfo(file).fileName();
        return real.download(address, file, landing);
    }
};

TEST_F(MainArea, TheParentLandsUnderASideNameAndOnlyTheQuarterTakesTheTilesName) {
    const Tile tile{15, 17426, 11363};
    NotingDownload noting(downloader);
    ReadAhead notingTransfers(noting);
    ASSERT_EQ(fillfromparent(state.source, control, host, notingTransfers, cache(), tile), TileOutcome::usable);
    ASSERT_EQ(noting.files.size(), 1);
    EXPECT_NE(noting.files[0], "15_17426_11363.jpg");
    EXPECT_TRUE(noting.files[0].startsWith("15_17426_11363.jpg.")) << noting.files[0].toStdString();
    EXPECT_EQ(cacheFiles(), QStringList{"15_17426_11363.jpg"});
    expectFilledFrom(15, 17426, 11363, 8713, 5681, {0, 128});
}

TEST_F(MainArea, AKeptAnswerOfNoKnownKindDoesNotStopTheParentsTries) {
    // The tile's own answer is a picture the judging does not know, kept; its parent never comes.
    oneBlock();
    service.answer(15, 17424, 11360, {"picture"});
    service.answer(14, 8712, 5680, {"nothing"});
    CurlDownload fresh({}, {}, 1);  // no kept connection, which libcurl would try twice
    ASSERT_EQ(downloadCommand(state, host, fresh).end, RunEnd::complete);
    // Six tries (libcurl may try a closed kept connection once more); before, the kept file ended
    // them at the first.
    EXPECT_GE(service.requestedTiles().count("14/8712/5680"), 6);
    EXPECT_FALSE(QFile::exists(cached(15, 17424, 11360)));
}

// A window whose preview can act when the filled tile is shown, just before it is saved.
struct PreviewHost : RecordingHost {
    std::function<void()> onPreview;
    void showPreview(const QImage& picture) override {
        RecordingHost::showPreview(picture);
        if (onPreview) onPreview();
    }
};

TEST_F(MainArea, AFilledTileOrItsRecordThatCannotBeWrittenEndsTheRunWithTheCause) {
    const Tile tile{15, 17424, 11360};
    const QString record = filledRecordFile(tilesdir);
    const struct {
        const char* blocked;  // what something else takes while the filled tile is shown
        bool listed;          // the tile is listed in the record: a re-fetch finds it
    } cases[] = {{"tile", true}, {"record", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        QDir(tilesdir).removeRecursively();
        QDir().mkpath(tilesdir);
        oneBlock();
        service.reset();
        PreviewHost window;
        window.texts = host.texts;
        CurlDownload download({}, {}, 1);
        service.answer(15, 17424, 11360, {"notfound"});
        const QString blocked = QString(c.blocked) == "tile" ? cached(tile) : record;
        window.onPreview = [&] {
            if (service.requestedTiles().last() == "14/8712/5680") QDir().mkpath(blocked + "/in-the-way");
        };
        const DownloadReport run = downloadCommand(state, window, download);
        ASSERT_EQ(run.end, RunEnd::cacheFailed);
        EXPECT_TRUE(run.cause.startsWith(QDir::toNativeSeparators(blocked) + ": ")) << run.cause.toStdString();
        EXPECT_GT(run.cause.size(), QDir::toNativeSeparators(blocked).size() + 2);  // the system's reason
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].text, "The tile cache cannot be written: " + run.cause);
        EXPECT_FALSE(QFileInfo(cached(tile)).isFile());
        EXPECT_EQ(readFilled(tilesdir).count(tile), c.listed ? 1u : 0u);
        EXPECT_TRUE(cacheFiles().isEmpty());
    }
}

TEST_F(MainArea, CountsDownEveryTileAndFetchesOnlyFromTheResumePoint) {
    oneBlock();
    state.resumeat = 10;
    // The tiles of the steps it passes over are there (a run that passes over missing ones does not
    // complete).
    for (int i = 0; i < 54; ++i) {
        ASSERT_TRUE(QFile::copy(dir.file("source/globus.jpg"), cached(15, 17424 + i % 8, 11360 + i / 8)));
    }
    std::size_t countedAtFirstYield = 0;
    host.onYield = [&] {
        if (host.yields == 1) countedAtFirstYield = host.countTexts.size();
    };
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    QStringList expected{"15/17430/11366", "15/17431/11366"};
    for (int x = 17424; x <= 17431; ++x) expected << QStringLiteral("15/%1/11367").arg(x);
    EXPECT_EQ(service.requestedTiles(), expected);
    ASSERT_EQ(host.countTexts.size(), 64u);
    EXPECT_EQ(host.countTexts.front(), " 63");
    EXPECT_EQ(host.countTexts.back(), " 0");
    EXPECT_EQ(countedAtFirstYield, 54u);  // skipped tiles do not yield
    EXPECT_GE(host.yields, 10);           // every fetch does, and a long transfer again

    // With no border, a resume point of 0 only counts the area down.
    service.reset();
    recount(state, host);
    state.resumeat = 0;
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::complete);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(state.tilesleft, 0);
}

TEST_F(MainArea, AClickDuringTheFirstTileLetsItFinishThenCleansUp) {
    oneBlock();
    host.onYield = [this] {
        if (!state.cancel) backgroundPressed(state, host);
    };
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::cancelled);
    EXPECT_TRUE(state.cancel);
    EXPECT_EQ(service.requestedTiles(), QStringList{"15/17424/11360"});
    EXPECT_TRUE(QFile::exists(cached(15, 17424, 11360)));
    EXPECT_EQ(state.tilesleft, 64);              // the full count again
    EXPECT_EQ(host.texts[Field::Text7], " 63");  // the count field keeps what it showed
    EXPECT_EQ(state.resumeat, 64);               // the count shown at the click
    EXPECT_TRUE(host.enabled(Command::google));
    EXPECT_TRUE(host.enabled(Command::download));
    EXPECT_EQ(host.focused, QStringLiteral("command %1").arg(int(Command::download)));
    EXPECT_EQ(host.preview, QImage(dir.file("source/globus.jpg")));
}

TEST_F(MainArea, AClickDuringTheLastTileCancelsAsWell) {
    // The user asked to stop, so the commands come back rather than staying disabled.
    oneBlock();
    host.onYield = [this] {
        if (host.countTexts.size() == 63) backgroundPressed(state, host);  // the last tile is in work
    };
    ASSERT_EQ(downloadCommand(state, host, downloader).end, RunEnd::cancelled);
    EXPECT_EQ(service.requests().size(), 64u);
    EXPECT_EQ(state.resumeat, 1);
    EXPECT_EQ(state.tilesleft, 64);
    EXPECT_TRUE(host.enabled(Command::download));
}

}  // namespace
}  // namespace ts::test
