#pragma once

#include <QString>

#include "core/app/host.h"
#include "core/app/run_control.h"
#include "core/app/tile_source.h"
#include "core/cache/tile_cache.h"
#include "core/geo/tile.h"
#include "core/platform/url_download.h"
#include "core/tiles/tile_request.h"

namespace ts {

// Makes sure the tile lies in the cache as a JPEG: a cached file counts as the tile; otherwise the
// service's answer is downloaded under a side name, judged by its HTTP status and its first bytes,
// and shown in the preview when it is a good tile; only then does it take the tile's name. What is
// unusable is deleted (an error status's body always, even a picture), and a refusal page is
// answered in the verification window before the tile is tried again. A GIF answer shows
// basedir's noimage.jpg in the preview.
TileOutcome fetchtile(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                      const TileCache& cache, const Tile& tile, const QString& basedir);

// The same for a tile known not to be in the cache: the run's step has looked already.
TileOutcome fetchuncached(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                          const TileCache& cache, const Tile& tile, const QString& basedir);

// Shows a picture of the program's source directory (below basedir) in the preview, when it can
// be loaded.
void showsourcepicture(const QString& basedir, Host& host, const QString& name);

}  // namespace ts
