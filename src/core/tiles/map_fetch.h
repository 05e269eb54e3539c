#pragma once

#include <QString>
#include <memory>

#include "core/app/host.h"
#include "core/app/run_control.h"
#include "core/app/tile_source.h"
#include "core/geo/tile.h"
#include "core/platform/url_download.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/read_ahead.h"

namespace ts {

// The map window's tiles, fetched as the download fetches them: into the same tile cache under
// the same names (a tile seen on the map is not fetched again by a run, and the reverse), through
// the downloader given (the window's session: its cookies and User-Agent), at the source's pace
// (NetLimits' rate, slowed down by refusals), with a human check answered in the verification
// window. `source` and `control` are the map's own: a copy of the window's source, which the map
// takes anew between fetches, and its cancel request.
class MapFetch {
public:
    MapFetch(UrlDownload& downloader, const TileSource& source, const RunControl& control, Host& host, QString basedir);

    // The tile in the cache, from there or fetched now; the window's events are handled meanwhile.
    TileOutcome fetch(const Tile& tile);
    // Requests go at this pace from now on (the source's limits changed, or another provider).
    void restart();

private:
    UrlDownload& downloader_;
    const TileSource& source_;
    RunControl control_;
    Host& host_;
    QString basedir_;
    std::unique_ptr<ReadAhead> transfers_;
};

}  // namespace ts
