/*
 * Fetches map tiles through the same fetchtile path that a run uses. Each fetch makes its own
 * cache for the source's current cache id. restart builds the ReadAhead anew with a pacer at the
 * source's current rates, and its waits end early on the control's cancel request. The constructor
 * calls restart before any fetch.
 */
#include "core/tiles/map_fetch.h"

#include "core/tiles/run_wait.h"

namespace ts {

MapFetch::MapFetch(UrlDownload& downloader, const TileSource& source, const RunControl& control, Host& host,
                   QString basedir)
    : downloader_(downloader), source_(source), control_(control), host_(host), basedir_(std::move(basedir)) {
    restart();
}

void MapFetch::restart() {
    transfers_ = std::make_unique<ReadAhead>(
        downloader_, RequestPacer(source_.runRate(), source_.net.slowestRate),
        [this](std::chrono::milliseconds wait) { return waitUnlessCancelled(control_.cancel, host_, wait); });
}

TileOutcome MapFetch::fetch(const Tile& tile) {
    const TileCache cache(basedir_, source_.cacheId());
    // When the cache directory cannot be made, the tile is unwritable and the service is not
    // asked.
    if (!cache.make(nullptr)) return TileOutcome::unwritable;
    return fetchtile(source_, control_, host_, *transfers_, cache, tile, basedir_);
}

}  // namespace ts
