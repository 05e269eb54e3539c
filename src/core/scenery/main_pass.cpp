/*
 * Runs the main pass at zoom 15 or 16. It sets the job state, then paints, saves, possibly
 * enlarges and describes each block not yet compiled in the BGL cache, and adds a batch copy line
 * for every block, cached or not. The fields of JobState carry the current block between these
 * steps.
 */
#include "core/scenery/main_pass.h"

#include "core/geo/tile_math.h"
#include "core/platform/converter_commands.h"
#include "core/platform/file_exists.h"
#include "core/scenery/block_inf.h"
#include "core/scenery/block_names.h"
#include "core/scenery/build_strips.h"
#include "core/scenery/paint_block.h"

namespace ts {

void mainpass(BuildContext& ctx, bool highQuality) {
    JobState& s = ctx.state;
    const BuildStrip strip = mainPassStrip(TileArea::of(s), highQuality);
    const int n = strip.blocktiles;

    ctx.batch.section(highQuality ? QStringLiteral("REM Zoom=16") : QStringLiteral("REM Zoom=15"));
    s.blockno = 0;
    s.borderpass = 0;
    s.zoom = strip.zoom;
    s.mosaicsize = highQuality ? 4096 : 2048;
    // The canvas is sized to the mosaic before the first block is painted.
    ctx.canvas.reset(s.mosaicsize);

    for (const BlockPosition& block : blockPositions(strip)) {
        s.tilex = block.x;
        s.tiley = block.y;
        const QString name = bglName(s.zoom, QStringLiteral("_"), s.tilex, s.tiley);
        const QString compiled = bglCacheFile(ctx.paths, name);
        s.tilefile = compiled;
        // A block already compiled in the cache skips painting and its control file, but still
        // gets its copy line below.
        if (!fileexists(compiled)) {
            paintblock(ctx, s.tilex, s.tiley, n);
            s.bmpname = blockStem(s.zoom, s.blockno) + QStringLiteral(".bmp");
            ctx.canvas.save(ctx.paths.tempFile(s.bmpname));
            if (!highQuality) {
                const ProgramCall enlarge = enlargeCommand(ctx.paths, s.bmpname);
                ctx.runner.runwait(enlarge.program, enlarge.arguments);
            }

            s.infname = blockStem(s.zoom, s.blockno) + QStringLiteral(".inf");
            ctx.batch.resample(s.infname);
            // Both modes end with a 4096-pixel bitmap: the converter doubles the normal one.
            latlonfromtile(s, s.tilex + n, s.tiley + n, s.zoom);
            s.xdim = s.lon;
            s.ydim = s.lat;
            latlonfromtile(s, s.tilex, s.tiley, s.zoom);
            s.xdim = (s.xdim - s.lon) / 4096;
            s.ydim = (s.ydim - s.lat) / 4096;
            writeblockinf(s, ctx.host, ctx.runner, s.tilex, s.tiley);
        }
        ctx.batch.copy(compiled, sceneryFile(ctx.paths, s.scenename, name));
        ctx.batch.blank();
        ctx.blockDone();
    }
}

}  // namespace ts
