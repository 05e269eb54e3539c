#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/app/host.h"
#include "core/app/run_control.h"
#include "core/app/run_inputs.h"
#include "core/cache/tile_cache.h"
#include "core/platform/url_download.h"

namespace ts {

// How a download run ended.
enum class RunEnd {
    complete,       // every tile step was made; "Create BMP + Batch" is next
    cancelled,      // a background click (or corners that hold no number) stopped it
    unanswered,     // a human check that nobody can answer ended it; the tile cache stays as it is
    cacheFailed,    // the tile cache could not be created or written; `cause` says why
    serviceFailed,  // the service failed or refused several tiles in a row; `cause` says how, resumeAt where to go on
    certificateFailed,  // an HTTPS server's certificate could not be verified, or it redirected https to http;
                        // `cause` names the host
    providerRefused,    // the provider has no tiles at a zoom the run needs; `cause` says so, nothing was asked
    skippedMissing,     // steps before the resume point left tiles out of the cache; resumeAt is the first of them
};

// What a run did, counted over the distinct tiles its steps visited, as the cache holds them at
// its end: fetched or filled by this run, found in the cache, or not there.
struct DownloadReport {
    RunEnd end = RunEnd::complete;
    int fetched = 0;
    int cached = 0;
    int filled = 0;
    int missing = 0;
    QString lastFailure;  // the last transfer's failure text; empty when none failed
    QString cause;        // why the tile cache is unusable, for cacheFailed; the service's failure, for serviceFailed
    std::int32_t resumeAt = 0;  // for serviceFailed: the step where a run goes on (the first tile of the failing row)

    // Every tile of a completed run lies in the cache.
    bool whole() const { return end == RunEnd::complete && missing == 0; }
};

// How far a download run has come, for the window that shows it.
struct TileProgress {
    // After every tile step: the steps still to go.
    std::function<void(std::int32_t tilesLeft)> stepDone;
    // After every phase of the run: the zoom level that is done.
    std::function<void(int zoom)> phaseDone;
};

// The run's tile cache made ready: created when it is missing, and the temporary files that
// earlier runs left in it removed. A cache that cannot be created ends the run before it starts:
// the message has been shown, and the report (cacheFailed, with the cause) comes back.
std::optional<DownloadReport> openTileCache(const TileCache& cache, Host& host);

// The download run behind "Download Tiles": the main area in the chosen mode (a tile that cannot
// be had is filled from its parent), then the zoom-14 frame and the zoom-13 rings when a border
// is set, each phase reported when done. It works on `inputs`, taken once at its start, source
// and limits included: the window's recounts, a provider chosen or a limit changed meanwhile do
// not reach it; its tiles go to the cache of basedir for inputs.source. Of the window it reads
// only `control`: it counts its own steps down from control.steps, one per tile step, reported
// to `progress`; a step fetches its tile only while control.resumeAt >= the steps left (the resume
// point is a copy taken at the start); a cancel request stops it. A run whose skipped steps left
// tiles that are not in the cache does not complete (skippedMissing): resumeAt is the first of them. A run that does
// not complete has shown the cause of a failure as a message; the window's clean-up is the caller's.
//
// Up to the downloader's connections transfers are in flight: the tiles the run will fetch next
// are requested ahead, while every step (judging, the cache file, the preview, the count) still
// happens one tile at a time in the visiting order. A refusal drops what was requested ahead.
// The tile cache is opened (openTileCache) before the run.
//
// The run's requests go out at its pace (TileSource::runRate: inputs.source.net.rate, or the
// provider's slower one), spread over the connections. A cancel ends the transfer in flight, or
// any wait, at once and fills nothing after it. A tile whose service kept failing (transfers, 429,
// 5xx, answers that are no whole picture) stays missing, never filled from its parent; when that
// happens to net.failuresInARow tiles one after the other, the run stops (serviceFailed) with the
// resume point at the first of them. Tiles the service refuses (and their parents) stop it after
// net.refusedInARow, the resume point after them (FailureStreak).
DownloadReport downloadrun(const QString& basedir, Host& host, UrlDownload& downloader, const RunInputs& inputs,
                           const RunControl& control, const TileProgress& progress = {});

}  // namespace ts
