#pragma once

#include <QString>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/platform/url_download.h"

namespace ts {

// How a tile step ends for its run: go on, or end the run because the service asked for a human
// check that nobody can answer (Host::showVerification returned false).
enum class TileStep { goOn, unanswered };

// The file of the current tile in the cache: tilesdir, then zoom_tilex_tiley.jpg.
QString tilefilename(const JobState& state);

// Makes sure the tile that tilex, tiley and zoom name lies in the cache under tilefile as a JPEG:
// a cached file counts as the tile; otherwise the service's answer is downloaded, judged by its
// first bytes and shown in the preview when it is a good tile; what is unusable is deleted, and a
// refusal page is answered in the verification window before the tile is tried again.
// tileok tells whether a usable tile file is in place.
TileStep fetchtile(JobState& state, Host& host, UrlDownload& downloader);

}  // namespace ts
