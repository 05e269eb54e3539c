/*
 * Walks the block positions of one border strip. A block is built when it is in the edge ring or
 * missing from the BGL cache: its bitmap is painted, saved and enlarged, a resample line is
 * written, and its control file is written. Every position then gets copy lines and is counted.
 * All steps share the job state through `ctx.state`, whose `blockno` names each block's files and
 * is advanced by `ctx.blockDone()`.
 */
#include "core/scenery/border_blocks.h"

#include "core/geo/tile_math.h"
#include "core/platform/converter_commands.h"
#include "core/platform/file_exists.h"
#include "core/scenery/block_inf.h"
#include "core/scenery/block_names.h"
#include "core/scenery/border_inf.h"
#include "core/scenery/build_strips.h"
#include "core/scenery/paint_block.h"

namespace ts {

void borderblocks(BuildContext& ctx, std::int32_t tilecols, std::int32_t tilerows, std::int16_t blocktiles) {
    JobState& s = ctx.state;
    const BuildStrip strip{s.zoom, blocktiles, s.tilex, s.tiley, tilecols, tilerows};
    // For example, 8 tiles per block give 4096 pixels.
    const double pixels = blocktiles * 512.0;  // the bitmap's edge after enlarging

    for (const BlockPosition& block : blockPositions(strip)) {
        s.tilefile = bglCacheFile(ctx.paths, bglName(s.zoom, QStringLiteral("_"), block.x, block.y));
        if (s.borderpass > 0 || !fileexists(s.tilefile)) {
            paintblock(ctx, block.x, block.y, blocktiles);
            // `blockno` also advances for skipped positions, so each position has its own file
            // stem.
            s.bmpname = blockStem(s.zoom, s.blockno) + QStringLiteral(".bmp");
            ctx.canvas.save(ctx.paths.tempFile(s.bmpname));
            const ProgramCall enlarge = enlargeCommand(ctx.paths, s.bmpname);
            ctx.runner.runwait(enlarge.program, enlarge.arguments);

            s.infname = blockStem(s.zoom, s.blockno) + QStringLiteral(".inf");
            ctx.batch.resample(s.infname);
            // The far corner is held in `xdim` and `ydim` for a moment. The top-left corner then
            // goes into `lat` and `lon`, and the difference over `pixels` gives degrees per pixel.
            latlonfromtile(s, block.x + blocktiles, block.y + blocktiles, s.zoom);
            s.xdim = s.lon;
            s.ydim = s.lat;
            latlonfromtile(s, block.x, block.y, s.zoom);
            s.xdim = (s.xdim - s.lon) / pixels;
            s.ydim = (s.ydim - s.lat) / pixels;
            if (s.borderpass != 0) {
                writeborderinf(s, block.x, block.y, sideMask(s.borderpass, strip, block.y));
            } else {
                writeblockinf(s, ctx.host, ctx.runner, block.x, block.y);
            }
        }

        // The separator depends on the pass, so an edge-ring block is copied under its own name
        // rather than the cached `_` file's name.
        const QString name = bglName(s.zoom, blockSeparator(s.borderpass), block.x, block.y);
        s.tilefile = bglCacheFile(ctx.paths, name);
        ctx.batch.copy(s.tilefile, sceneryFile(ctx.paths, s.scenename, name));
        if (s.borderpass != 0) ctx.batch.remove(s.tilefile);
        ctx.batch.blank();
        // Advances `blockno` for the next position and reports progress.
        ctx.blockDone();
    }
}

}  // namespace ts
