#include <QFile>

#include "core/tiles/fetch_tile.h"
#include "tile_fixture.h"

namespace ts::test {
namespace {

struct FetchTile : TileFixture {
    // The user answers the check with "Continue Download".
    void userContinues() {
        host.onVerification = [](const QString&) { return CheckAnswer::continued; };
    }
    const Tile tile{15, 17424, 11360};
    // A fresh connection for each case where the count of requests matters: libcurl repeats a
    // request once by itself when a kept connection turns out to be closed.
    TileOutcome fetchFresh() {
        CurlDownload fresh([this] { host.yield(); });
        ReadAhead freshTransfers(fresh);
        return fetch(freshTransfers, tile);
    }
};

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(FetchTile, EndsAsTheAnswerTells) {
    enum class Preview { unchanged, tile, placeholder };
    const struct {
        QStringList answers;
        bool fileKept;
        Preview preview;
        TileOutcome outcome;
        int requests;
    } cases[] = {
        {{"jpeg"}, true, Preview::tile, TileOutcome::usable, 1},
        // A transfer that fails is asked for again after a wait, up to five requests; then the
        // service failed for this tile.
        {{"nothing"}, false, Preview::unchanged, TileOutcome::failed, 5},
        {{"broken"}, false, Preview::unchanged, TileOutcome::failed, 5},
        {{"nothing", "nothing", "nothing", "nothing", "jpeg"}, true, Preview::tile, TileOutcome::usable, 5},
        // An answer that is no whole picture is a failed try like a broken transfer: asked for
        // again after the back-off, never filled.
        {{"badjpeg", "jpeg"}, true, Preview::tile, TileOutcome::usable, 2},
        {{"badjpeg"}, false, Preview::unchanged, TileOutcome::failed, 5},
        {{"truncclose", "jpeg"}, true, Preview::tile, TileOutcome::usable, 2},  // cut without a length: no tile
        {{"truncclose"}, false, Preview::unchanged, TileOutcome::failed, 5},
        {{"cutjpeg"}, false, Preview::unchanged, TileOutcome::failed, 5},  // cut in its scan, an end marker added
        // Only a picture of 256 x 256 is a tile; one of another size, however small its file, is
        // refused before it is decoded, as is a page that is no picture.
        {{"sizedjpeg:512"}, false, Preview::unchanged, TileOutcome::refused, 1},
        {{"sizedjpeg:30000"}, false, Preview::unchanged, TileOutcome::refused, 1},
        {{"page"}, false, Preview::unchanged, TileOutcome::refused, 1},
        {{"png"}, false, Preview::unchanged, TileOutcome::missing, 1},
        {{"short"}, false, Preview::unchanged, TileOutcome::missing, 1},
        {{"gif"}, false, Preview::placeholder, TileOutcome::missing, 1},
        {{"notfound"}, false, Preview::unchanged, TileOutcome::missing, 1},
        {{"both"}, false, Preview::unchanged, TileOutcome::missing, 1},    // "not found" wins over "virus"
        {{"picture"}, true, Preview::unchanged, TileOutcome::missing, 1},  // a picture of no known kind stays
        // The status: 404, 410 and 204 say "no tile"; an error status's picture is never the tile.
        {{"status:410"}, false, Preview::unchanged, TileOutcome::missing, 1},
        {{"status:204"}, false, Preview::unchanged, TileOutcome::missing, 1},
        {{"errjpeg:404"}, false, Preview::unchanged, TileOutcome::missing, 1},
        // Any other error status is a refusal (a wrong key, a redirect not followed).
        {{"errjpeg:403"}, false, Preview::unchanged, TileOutcome::refused, 1},
        {{"status:401"}, false, Preview::unchanged, TileOutcome::refused, 1},
        // 429 and 5xx say "later": asked for again, never kept, then failed.
        {{"errjpeg:503", "jpeg"}, true, Preview::tile, TileOutcome::usable, 2},
        {{"status:429", "status:503", "jpeg"}, true, Preview::tile, TileOutcome::usable, 3},
        {{"html"}, false, Preview::unchanged, TileOutcome::failed, 5},  // a gateway's 502 page
        {{"status:500"}, false, Preview::unchanged, TileOutcome::failed, 5},
        // A redirect loop ends after five redirects: six requests a try.
        {{"redirect"}, false, Preview::unchanged, TileOutcome::failed, 30},
    };
    for (const auto& c : cases) {
        const std::string label = c.answers.join(',').toStdString();
        service.reset();
        service.answerAll(c.answers);
        host.preview = QImage();
        host.verifications.clear();
        QFile::remove(cached(tile));

        EXPECT_EQ(fetchFresh(), c.outcome) << label;
        EXPECT_EQ(QFile::exists(cached(tile)), c.fileKept) << label;
        // No side file is left, nor a file under the tile's name that is not the tile.
        EXPECT_EQ(QDir(tilesdir).entryList({"15_*"}, QDir::Files | QDir::Hidden | QDir::System),
                  c.fileKept ? QStringList{"15_17424_11360.jpg"} : QStringList())
            << label;
        EXPECT_EQ(int(service.requests().size()), c.requests) << label;
        EXPECT_TRUE(host.verifications.isEmpty()) << label;
        switch (c.preview) {
            case Preview::unchanged:
                EXPECT_TRUE(host.preview.isNull()) << label;
                break;
            case Preview::tile:
                EXPECT_EQ(host.preview, QImage::fromData(service.tileJpeg(15, 17424, 11360))) << label;
                EXPECT_EQ(contentOf(cached(tile)), service.tileJpeg(15, 17424, 11360)) << label;
                break;
            case Preview::placeholder:
                EXPECT_EQ(host.preview, QImage(dir.file("source/noimage.jpg"))) << label;
                break;
        }
    }
}

TEST_F(FetchTile, WithoutAPreviewAJpegIsOnlyCheckedToLoad) {
    // The command-line tool shows no preview; the tries and retries stay the same.
    host.hasPreview = false;
    const struct {
        QStringList answers;
        bool usable;
        int requests;
    } cases[] = {
        {{"jpeg"}, true, 1},
        {{"badjpeg", "jpeg"}, true, 2},
        {{"badjpeg"}, false, 5},
        {{"cutjpeg"}, false, 5},
    };
    for (const auto& c : cases) {
        service.reset();
        service.answerAll(c.answers);
        QFile::remove(cached(tile));
        EXPECT_EQ(fetchFresh(), c.usable ? TileOutcome::usable : TileOutcome::failed)
            << c.answers.join(',').toStdString();
        EXPECT_EQ(QFile::exists(cached(tile)), c.usable) << c.answers.join(',').toStdString();
        EXPECT_EQ(int(service.requests().size()), c.requests) << c.answers.join(',').toStdString();
    }
    EXPECT_EQ(host.previews, 0);
}

TEST_F(FetchTile, ACachedTileCostsNoDownloadAndAnAnswerThatStayedCountsAsCached) {
    service.answerAll({"picture"});
    ASSERT_EQ(fetch(transfers, tile), TileOutcome::missing);
    ASSERT_TRUE(QFile::exists(cached(tile)));

    service.reset();
    EXPECT_EQ(fetch(transfers, tile), TileOutcome::usable);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(host.previews, 0);
    EXPECT_GE(host.yields, 2);  // once at the start of every fetch
}

TEST_F(FetchTile, WhatIsNoPictureUnderTheTilesNameIsNoCachedTile) {
    // Left by a process ended before the answer was judged, or by hand.
    for (const QByteArray& left : {QByteArray("<!DOCTYPE html><html><title>502 Bad Gateway</title></html>"),
                                   QByteArray("\xFF\xD8\xFF\xE0 this is no picture"), QByteArray()}) {
        QFile file(cached(tile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(left);
        file.close();
        service.reset();
        EXPECT_EQ(fetchFresh(), TileOutcome::usable);
        EXPECT_EQ(service.requestedTiles(), QStringList{"15/17424/11360"});
        EXPECT_EQ(contentOf(cached(tile)), service.tileJpeg(15, 17424, 11360));
    }
}

TEST_F(FetchTile, EveryServiceIsAskedInItsOwnAddressForm) {
    const struct {
        QString service, version;
        int highestServer;
    } cases[] = {
        {googleId, "v=55", 3},
        {virtualEarthId, "?g=45", 3},
        {heroldId, "MAPKEY", -1},
        {goYellowId, "2008", 6},
    };
    for (const auto& c : cases) {
        service.reset();
        serve(c.service, c.version);
        for (const Tile& t : {Tile{15, 17430, 11363}, Tile{14, 8712, 5680}, Tile{13, 4357, 2841}}) {
            EXPECT_EQ(fetch(transfers, t), TileOutcome::usable) << c.service.toStdString();
        }
        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), 3u) << c.service.toStdString();
        EXPECT_EQ(service.requestedTiles(), QStringList({"15/17430/11363", "14/8712/5680", "13/4357/2841"}));
        for (const auto& request : requests) {
            EXPECT_EQ(request.service, c.service) << request.url.toStdString();
            EXPECT_EQ(request.version, c.version) << request.url.toStdString();
            EXPECT_LE(request.server, c.highestServer) << request.url.toStdString();
            EXPECT_GE(request.server, c.highestServer < 0 ? -1 : 0) << request.url.toStdString();
        }
        if (c.service == virtualEarthId) {
            EXPECT_EQ(requests[0].key, "120230002210132");
        }
        if (c.service == heroldId) {
            EXPECT_EQ(requests[0].lat, "48.2027102886998");  // the tile's north-west corner
            EXPECT_EQ(requests[0].lon, "11.49169921875");
        }
        for (const QString& name : cacheFiles()) QFile::remove(tilesdir + name);
    }
}

TEST_F(FetchTile, ASourceOfNoServiceGetsNoAddressAndEveryTryFails) {
    // No row: neither one of the four services (named letter for letter) nor a provider.
    ASSERT_EQ(findService(QStringLiteral("Google.com")), nullptr);
    state.source = TileSource{};
    EXPECT_EQ(fetch(transfers, tile), TileOutcome::failed);
    EXPECT_FALSE(QFile::exists(cached(tile)));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(FetchTile, ARefusalIsAnsweredInTheVerificationWindowThenTheTileIsTriedAgain) {
    const struct {
        QString service;
        bool navigates;  // only Google's address is loaded into the window
    } cases[] = {{googleId, true}, {virtualEarthId, false}, {heroldId, false}, {goYellowId, false}};
    for (const auto& c : cases) {
        service.reset();
        service.answerAll({"virus", "jpeg"});
        serve(c.service, state.version);
        host.navigated.clear();
        host.verifications.clear();
        host.beeps.clear();
        userContinues();
        QFile::remove(cached(tile));

        ASSERT_EQ(fetch(transfers, tile), TileOutcome::usable);
        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), 2u);
        ASSERT_EQ(host.verifications.size(), 1);
        EXPECT_EQ(host.verifications[0], requests[0].url);
        EXPECT_EQ(host.navigated, c.navigates ? QStringList({requests[0].url, requests[0].url}) : QStringList());
        EXPECT_EQ(host.beeps, (std::vector<std::pair<int, int>>{{800, 500}}));
    }
}

TEST_F(FetchTile, TheRetriesOfBadJpegsCarryOverAVerification) {
    userContinues();
    // Five answers that do not load use up the tile's tries, the check page between them none.
    service.answerAll({"badjpeg", "virus", "badjpeg", "badjpeg", "badjpeg", "badjpeg", "jpeg"});
    EXPECT_EQ(fetch(transfers, tile), TileOutcome::failed);
    EXPECT_FALSE(QFile::exists(cached(tile)));
    EXPECT_EQ(service.requests().size(), 6u);
}

TEST_F(FetchTile, ARefusalThatNobodyCanAnswerEndsTheRunAndLeavesNoFile) {
    service.answerAll({"virus"});
    host.onVerification = [](const QString&) { return CheckAnswer::unanswered; };
    EXPECT_EQ(fetch(transfers, tile), TileOutcome::unanswered);
    EXPECT_FALSE(QFile::exists(cached(tile)));
    EXPECT_EQ(service.requests().size(), 1u);
}

}  // namespace
}  // namespace ts::test
