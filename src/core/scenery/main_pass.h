#pragma once

#include "core/scenery/build_context.h"

namespace ts {

// The main pass over the tile area: every block position row by row, each block painted, saved,
// enlarged (normal mode) and given its control file unless its compiled file is already in the
// BGL cache; every block gets its copy line.
void mainpass(BuildContext& ctx, bool highQuality);

}  // namespace ts
