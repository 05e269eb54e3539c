#include "core/tiles/map_fetch.h"

#include "core/tiles/provider_choice.h"
#include "core/tiles/run_wait.h"

namespace ts {

MapFetch::MapFetch(UrlDownload& downloader, JobState& state, Host& host)
    : downloader_(downloader), state_(state), host_(host) {
    restart();
}

void MapFetch::restart() {
    transfers_ = std::make_unique<ReadAhead>(
        downloader_, RequestPacer(runrate(state_.net, state_.provider), state_.net.slowestRate),
        [this](std::chrono::milliseconds wait) { return waitwhilerunning(state_, host_, wait); });
}

TileOutcome MapFetch::fetch(const Tile& tile) {
    const TileCache cache(state_.basedir, providerid(state_));
    if (!cache.make(nullptr)) return TileOutcome::unwritable;
    return fetchtile(state_, host_, *transfers_, cache, tile);
}

}  // namespace ts
