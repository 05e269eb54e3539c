#include "core/scenery/build_block.h"

#include <QPoint>
#include <vector>

#include "core/geo/block_geometry.h"
#include "core/platform/file_exists.h"
#include "core/scenery/bitmap_file.h"
#include "core/scenery/build_strips.h"
#include "core/scenery/control_files.h"
#include "core/scenery/converter_commands.h"

namespace ts {

namespace {

// Paints the block's tiles, column offset i outer and row offset j inner, each at (256 i, 256 j)
// and shown in the preview as it is painted. Returns the offsets of the tiles missing from the
// cache, which are painted with the white tile.
std::vector<QPoint> paintblock(BuildContext& ctx, const BuildBlock& block) {
    const QString whiteTile = ctx.paths.sourceFile(QStringLiteral("weisz.jpg"));
    const QString tilesDir = ctx.paths.tilesDir(providerid(ctx.state));
    std::vector<QPoint> missing;
    for (int i = 0; i < block.tiles(); ++i) {
        for (int j = 0; j < block.tiles(); ++j) {
            QString tile = tilesDir + Paths::tileName(block.zoom, block.x + i, block.y + j);
            if (!fileexists(tile)) {
                tile = whiteTile;
                missing.emplace_back(i, j);
            }
            ctx.host.showPreview(ctx.canvas.paint(tile, 256 * i, 256 * j));
        }
    }
    return missing;
}

}  // namespace

void copylines(BatchFile& batch, const Paths& paths, const QString& scenename, const BuildBlock& block) {
    const QString name = bglName(block.zoom, block.separator(), block.x, block.y);
    const QString compiled = paths.bglCacheDir() + name;
    batch.copy(compiled, paths.sceneryDir(scenename) + name);
    if (block.borderpass != 0) batch.remove(compiled);
    batch.blank();
}

void buildblock(BuildContext& ctx, const BuildBlock& block, const TileStrip& strip, Side side) {
    const QString cached = ctx.paths.bglCacheDir() + bglName(block.zoom, QStringLiteral("_"), block.x, block.y);
    if (block.borderpass > 0 || !fileexists(cached)) {
        const std::vector<QPoint> missing = paintblock(ctx, block);
        const QString bitmap = ctx.paths.tempFile(block.bmpname());
        ctx.canvas.save(bitmap);
        if (block.enlarged()) runconverter(ctx.runner, ctx.host, enlargeCommand(ctx.paths, block.bmpname()));

        ctx.batch.resample(block.infname());
        // The pixel size is that of the converted bitmap, also when the converter failed.
        const BlockGeometry geometry = blockGeometry(block.zoom, block.x, block.y, block.tiles(), block.pixels());
        if (block.borderpass != 0) {
            writeborderinf(ctx.state, block, geometry, sideMask(side, strip, block.y), ctx.form);
        } else {
            writeblockinf(ctx.state, ctx.host, ctx.runner, block, geometry, ctx.form);
        }
        restoreWhite(bitmap, missing, block.tiles());
    }

    copylines(ctx.batch, ctx.paths, ctx.scenename, block);
    ++ctx.blocksDone;
    if (ctx.progress.blockDone) ctx.progress.blockDone(ctx.blocksDone, ctx.blocksTotal);
}

}  // namespace ts
