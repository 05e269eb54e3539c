#pragma once

#include <QString>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/platform/url_download.h"

namespace ts {

// How a download run ended.
enum class RunEnd {
    complete,           // every tile step was made; "Create BMP + Batch" is next
    cancelled,          // a background click (or corners that hold no number) stopped it
    unanswered,         // a human check that nobody can answer ended it; the tile cache stays as it is
    cacheFailed,        // the tile cache could not be created or written; `cause` says why
    serviceFailed,      // the service failed for several tiles in a row; `cause` says how, resumeat where to go on
    certificateFailed,  // an HTTPS server's certificate could not be verified; `cause` names the host
    providerRefused,    // the provider has no tiles at a zoom the run needs; `cause` says so, nothing was asked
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

    // Every tile of a completed run lies in the cache.
    bool whole() const { return end == RunEnd::complete && missing == 0; }
};

// The "Download Tiles" command: the main area in the chosen mode (a tile that cannot be had is
// filled from its parent), a notice per finished zoom level, then the zoom-14 frame and the
// zoom-13 rings when a border is set. It takes its inputs once at the start (RunInputs): the
// window's recounts meanwhile do not reach it. tilesleft holds the tile count when it starts and
// goes down by one per tile step, shown in Text7; a step fetches its tile only while
// resumeat >= tilesleft. A run that does not complete runs the cancel clean-up, which enables
// "Download Tiles" again and counts the tiles anew (Text7 keeps the count it showed).
//
// Up to the downloader's connections transfers are in flight: the tiles the run will fetch next
// are requested ahead, while every step (judging, the cache file, the preview, the count) still
// happens one tile at a time in the visiting order. A refusal drops what was requested ahead.
// At its start the run removes the temporary files that earlier runs left in the cache; a cache
// that cannot be created or written ends it at once with a message.
//
// The run's requests go out at its pace (state.net.rate). A cancel ends the transfer in flight at
// once and fills nothing after it. A tile whose service kept failing (transfers, 429, 5xx) stays
// missing, never filled from its parent; when that happens to state.net.failuresInARow tiles one
// after the other, the run stops (serviceFailed) with the resume point at the first of them.
DownloadReport downloadrun(JobState& state, Host& host, UrlDownload& downloader);

}  // namespace ts
