#pragma once

#include <QString>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/geo/tile.h"
#include "core/platform/url_download.h"

namespace ts {

// How one tile step ended.
enum class TileOutcome {
    usable,       // a usable tile file is in place
    missing,      // the tile could not be had; the run goes on
    unanswered,   // the service asked for a human check that nobody can answer: the run must end
    unwritable,   // the tile cache cannot be written: the run must end
    failed,       // the service kept failing (transfers, 429, 5xx): missing, and never filled from the parent
    cancelled,    // the run was cancelled during the step: the tile is left to the resume point
    certificate,  // an HTTPS server's certificate could not be verified: the run must end
};

// The tile's file in the cache: tilesdir, then zoom_x_y.jpg.
QString tilefilename(const QString& tilesdir, const Tile& tile);

// The side name an answer for the tile file lands under until it has been judged a whole tile.
QString answerfilename(const QString& tilefile);

// Makes sure the tile lies in the cache as a JPEG: a cached file counts as the tile; otherwise the
// service's answer is downloaded under a side name, judged by its HTTP status and its first bytes,
// and shown in the preview when it is a good tile; only then does it take the tile's name. What is
// unusable is deleted (an error status's body always, even a picture), and a refusal page is
// answered in the verification window before the tile is tried again.
TileOutcome fetchtile(JobState& state, Host& host, UrlDownload& downloader, const Tile& tile);

// Shows a picture of the program's source directory in the preview, when it can be loaded.
void showsourcepicture(const JobState& state, Host& host, const QString& name);

}  // namespace ts
