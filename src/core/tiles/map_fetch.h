#pragma once

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/geo/tile.h"
#include "core/platform/url_download.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/read_ahead.h"

namespace ts {

// The map window's tiles, fetched as the download fetches them: into the same tile cache under
// the same names (a tile seen on the map is not fetched again by a run, and the reverse), through
// the downloader given (the window's session: its cookies and User-Agent), at the run's pace
// (NetLimits' rate, slowed down by refusals), with a human check answered in the verification
// window. `state` is the map's own job state: the service, provider, tile cache and limits of the
// window's state, and `running`, which a cancel clears.
class MapFetch {
public:
    MapFetch(UrlDownload& downloader, JobState& state, Host& host);

    // The tile in the cache, from there or fetched now; the window's events are handled meanwhile.
    TileOutcome fetch(const Tile& tile);
    // Requests go at this pace from now on (the state's limits changed, or another provider).
    void restart();

private:
    UrlDownload& downloader_;
    JobState& state_;
    Host& host_;
    std::unique_ptr<ReadAhead> transfers_;
};

}  // namespace ts
