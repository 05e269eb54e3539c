#pragma once

#include <QImage>

#include "core/app/host.h"
#include "core/app/run_control.h"
#include "core/app/tile_source.h"
#include "core/geo/tile.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/read_ahead.h"

namespace ts {

// The quarter of a 256 x 256 parent picture, enlarged to a whole tile.
QImage enlargequarter(const QImage& parent, Quarter quarter);

// The parent-tile fallback for a missing tile: whatever the tile's own answer left under its name
// goes, the parent one zoom level up is downloaded under a side name (it is never looked for in the
// cache nor kept), and its quarter, enlarged, is saved under the tile's name as a JPEG of quality
// 100. The tile is listed in the record of filled tiles before it is saved, so a process ended in
// between never leaves an unlisted filled tile. When the parent cannot be had (or lies below a
// provider's lowest zoom, where nothing is asked), the tile stays missing (the build paints it
// white); when its service kept failing or refused it, the outcome says so (failed, refused);
// when the record or the tile cannot be written, the cache is unwritable. The failure texts go to
// `transfers`.
TileOutcome fillfromparent(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                           const TileCache& cache, const Tile& tile);

}  // namespace ts
