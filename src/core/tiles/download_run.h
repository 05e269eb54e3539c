#pragma once

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/platform/url_download.h"

namespace ts {

// How a download run ended.
enum class RunEnd {
    complete,    // every tile step was made; "Create BMP + Batch" is next
    cancelled,   // a background click (or corners that hold no number) stopped it
    unanswered,  // a human check that nobody can answer ended it; the tile cache stays as it is
};

// The "Download Tiles" command: the main area in the chosen mode (a tile that cannot be had is
// filled from its parent), a notice per finished zoom level, then the zoom-14 frame and the
// zoom-13 rings when a border is set. It takes its inputs once at the start (RunInputs): the
// window's recounts meanwhile do not reach it. tilesleft holds the tile count when it starts and
// goes down by one per tile step, shown in Text7; a step fetches its tile only while
// resumeat >= tilesleft. A run that does not complete runs the cancel clean-up, which enables
// "Download Tiles" again and counts the tiles anew (Text7 keeps the count it showed).
RunEnd downloadrun(JobState& state, Host& host, UrlDownload& downloader);

}  // namespace ts
