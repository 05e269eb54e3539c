/*
 * Paints a block's tiles from the tile cache onto the canvas one by one, falls back to the source
 * directory's white tile for any missing tile, and passes each painted state to the preview.
 */
#include "core/scenery/paint_block.h"
#include "core/app/paths.h"
#include "core/platform/file_exists.h"

namespace ts {

void paintblock(BuildContext& ctx, std::int32_t x, std::int32_t y, int blocktiles) {
    JobState& s = ctx.state;
    const QString whiteTile = ctx.paths.sourceFile(QStringLiteral("weisz.jpg"));
    for (int i = 0; i < blocktiles; ++i) {
        for (int j = 0; j < blocktiles; ++j) {
            // With i = 2 and j = 1 the tile is painted at (512, 256).
            s.tilefile = s.tilesdir + Paths::tileName(s.zoom, x + i, y + j);
            if (!fileexists(s.tilefile)) s.tilefile = whiteTile;
            s.paintx = 256 * i;
            s.painty = 256 * j;
            ctx.host.showPreview(ctx.canvas.paint(s.tilefile, s.paintx, s.painty));
        }
    }
}

}  // namespace ts
