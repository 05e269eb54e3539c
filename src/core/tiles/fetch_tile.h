#pragma once

#include <QString>

#include "core/app/host.h"
#include "core/app/run_control.h"
#include "core/app/tile_source.h"
#include "core/cache/tile_cache.h"
#include "core/geo/tile.h"
#include "core/tiles/jpeg_check.h"
#include "core/tiles/read_ahead.h"
#include "core/tiles/tile_request.h"

namespace ts {

// Makes sure the tile lies in the cache as a JPEG: a cached file counts as the tile; otherwise the
// service's answer is downloaded under a side name, judged by its HTTP status and its first bytes,
// and shown in the preview when it is a good tile; only then does it take the tile's name. What is
// unusable is deleted (an error status's body always, even a picture), and a refusal page is
// answered in the verification window before the tile is tried again. Only a whole picture of
// 256 x 256 pixels is a tile. A GIF answer shows basedir's noimage.jpg in the preview. Outside a
// run, `transfers` wraps the downloader alone.
TileOutcome fetchtile(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                      const TileCache& cache, const Tile& tile, const QString& basedir);

// The same for a tile known not to be in the cache: the run's step has looked already.
TileOutcome fetchuncached(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                          const TileCache& cache, const Tile& tile, const QString& basedir);

// What an answer that is no tile picture makes of the step: a picture of another size, or no
// picture at all, is a refusal; one that is cut off or does not decode is a failed try.
Taken notATile(const PictureCheck& check);

// Shows a picture of the program's source directory (below basedir) in the preview, when it can
// be loaded.
void showsourcepicture(const QString& basedir, Host& host, const QString& name);

}  // namespace ts
