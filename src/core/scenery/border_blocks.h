#pragma once

#include <cstdint>

#include "core/scenery/build_context.h"

namespace ts {

// The blocks of one border strip that starts at (tilex, tiley) at zoom: a block every
// `blocktiles` tiles across `tilecols` columns and `tilerows` rows. A block is built when it is
// not in the BGL cache, and always in the edge ring (borderpass > 0), where its control file
// blends it with a side mask and its compiled "B_" file is copied and then deleted.
void borderblocks(BuildContext& ctx, std::int32_t tilecols, std::int32_t tilerows, std::int16_t blocktiles);

}  // namespace ts
