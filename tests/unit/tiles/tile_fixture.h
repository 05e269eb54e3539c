#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "core/app/field_numbers.h"
#include "core/app/job_state.h"
#include "core/app/paths.h"
#include "core/cache/tile_cache.h"
#include "core/geo/tile.h"
#include "core/platform/curl_download.h"
#include "core/shell/run_inputs.h"
#include "core/shell/window_handlers.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/read_ahead.h"
#include "core/tiles/services.h"
#include "fake_tile_service.h"
#include "program_dir.h"
#include "qt_print.h"
#include "recording_host.h"

namespace ts::test {

// A program directory with the two preview pictures, the fake tile service as the proxy, a job
// state set up for a service, a recording window and the real download over libcurl.
struct TileFixture : ::testing::Test {
    ProgramDir dir;
    FakeTileService service;
    JobState state;
    // A fetch called by itself works with the job state's cancel request and random source.
    RunControl control{.cancel = state.cancel, .random = state.random};
    RecordingHost host;
    // One connection: the run's requests one after the other, in the order the tests pin.
    CurlDownload downloader{[this] { host.yield(); }, DownloadLimits{}, 1};
    // The same as the transfers of a tile fetched on its own, outside a run.
    ReadAhead transfers{downloader};

    // Pictures the tests can tell apart from any tile.
    static QImage plain(QColor color) {
        QImage picture(256, 256, QImage::Format_RGB32);
        picture.fill(color);
        return picture;
    }
    QString tilesdir = Paths(dir.path()).tilesDir();  // the cache of the described services
    const QImage globus = plain(Qt::darkBlue);
    const QImage noimage = plain(Qt::magenta);

    void SetUp() override {
        ASSERT_TRUE(service.started());
        QDir().mkpath(dir.file("source"));
        globus.save(dir.file("source/globus.jpg"), "jpeg", 100);
        noimage.save(dir.file("source/noimage.jpg"), "jpeg", 100);
        state.basedir = dir.path();
        serve(googleId, QStringLiteral("v=55"));
        cache().make(nullptr);  // the folder and its side folder, as a download makes them
        // Full speed, also after refusals, and short waits after a failure, so that a test of a
        // failing service is quick (the pace has tests of its own).
        state.source.net.rate = 0;
        state.source.net.slowestRate = 0;
        state.source.net.firstRetry = std::chrono::milliseconds(10);
    }

    // The SERVICE line's service `id` with its version, as start-up takes it.
    void serve(const QString& id, const QString& version) {
        state.service = id;
        state.version = version;
        useService(state.source, *findService(id), version);
    }
    // A tile of the job state's source, fetched as a run's step would.
    TileOutcome fetch(ReadAhead& through, const Tile& tile) {
        return fetchtile(state.source, control, host, through, cache(), tile, state.basedir);
    }
    // The same through a downloader of its own, as a tile fetched on its own, outside a run.
    TileOutcome fetch(UrlDownload& through, const Tile& tile) {
        ReadAhead alone(through);
        return fetch(alone, tile);
    }

    // The area as the corner fields give it, counted as after an import: the resume point is the
    // full count.
    void area(const QString& west, const QString& north, const QString& east, const QString& south) {
        host.texts[Field::Text1] = west;
        host.texts[Field::Text2] = north;
        host.texts[Field::Text3] = east;
        host.texts[Field::Text4] = south;
        recount(state, host);
        state.resumeat = state.tilesleft;
        // The commands as an import leaves them; the count field shows nothing of the run yet.
        host.commandEnabled = {{Command::google, true},
                               {Command::download, true},
                               {Command::Createbmp, false},
                               {Command::deleteTemp, true}};
        host.countTexts.clear();
    }
    // One block of 8 x 8 zoom-15 tiles: columns 17424..17431, rows 11360..11367.
    void oneBlock() { area("11.45", "48.2", "11.46", "48.199"); }

    // The cache a run of this program directory uses, read afresh.
    TileCache cache() const { return TileCache::at(tilesdir); }
    QString cached(int z, int x, int y) const { return tilesdir + Paths::tileName(z, x, y); }
    QString cached(const Tile& t) const { return cached(t.zoom, t.x, t.y); }
    // The tile files of the cache; the record of filled tiles lies beside them.
    QStringList cacheFiles() const { return QDir(tilesdir).entryList({"*.jpg"}, QDir::Files, QDir::Name); }
};

// How far apart two colours are, channel by channel.
inline int colorDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace ts::test
