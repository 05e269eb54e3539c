#pragma once

#include <QImage>
#include <QPoint>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/platform/url_download.h"
#include "core/tiles/fetch_tile.h"

namespace ts {

// How a pass over tiles ended.
enum class PassEnd {
    complete,    // every tile step was made
    cancelled,   // a background click stopped it; the cancel clean-up has run
    unanswered,  // a human check could not be answered; the run must end
};

// The main area tile by tile, at zoom 15 (lowquality) or at its zoom-16 tiles (highquality), with
// the tile area snapped and tilesleft holding the whole run's count. A tile step is fetched only
// while resumeat >= tilesleft; a tile that cannot be had is filled from its parent; tilesleft goes
// down by one per step and is shown in Text7. A click handled during the last tile cancels too:
// the user asked to stop, so the clean-up runs rather than leaving the commands disabled.
PassEnd lowquality(JobState& state, Host& host, UrlDownload& downloader);
PassEnd highquality(JobState& state, Host& host, UrlDownload& downloader);

// The quarter of the parent tile that tile (x, y) is, chosen by the parity of x and y: its top
// left corner in the parent's pixels.
QPoint parentquarter(std::int32_t x, std::int32_t y);

// The quarter of a 256 x 256 parent picture, enlarged to a whole tile.
QImage enlargequarter(const QImage& parent, QPoint quarter);

// The parent-tile fallback for the missing current tile: the parent one zoom level up is
// downloaded into the tile's own file, and its quarter, enlarged, is saved there as a JPEG of
// quality 100. When the parent cannot be had, or the save fails, the tile stays missing (the
// build paints it white). tilex, tiley and zoom are the tile's own again afterwards.
TileStep fillfromparent(JobState& state, Host& host, UrlDownload& downloader);

// What a cancelled run does before it ends: the import and download commands come back, the tile
// count is made anew (Text7 keeps the count shown at the cancel) and the preview shows the globe.
void cancelcleanup(JobState& state, Host& host);

}  // namespace ts
