#pragma once

#include <cstdint>

#include "core/scenery/build_context.h"

namespace ts {

// Paints the block whose top-left tile is (x, y) at zoom onto the canvas: tile column offset i
// outer, row offset j inner, each tile at (256 i, 256 j); a tile missing from the cache is
// replaced by the white tile. Each tile is shown in the preview as it is painted.
void paintblock(BuildContext& ctx, std::int32_t x, std::int32_t y, int blocktiles);

}  // namespace ts
