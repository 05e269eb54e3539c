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

// The block's tiles, column offset i outer and row offset j inner, each at (256 i, 256 j), with
// the white tile for those missing from the cache, whose offsets go to `missing`.
std::vector<BlockCanvas::Tile> blocktiles(const BuildContext& ctx, const BuildBlock& block,
                                          std::vector<QPoint>* missing) {
    const QString whiteTile = ctx.paths.sourceFile(QStringLiteral("weisz.jpg"));
    const QString tilesDir = ctx.paths.tilesDir();
    std::vector<BlockCanvas::Tile> tiles;
    for (int i = 0; i < block.tiles(); ++i) {
        for (int j = 0; j < block.tiles(); ++j) {
            QString tile = tilesDir + Paths::tileName(block.zoom, block.x + i, block.y + j);
            if (!fileexists(tile)) {
                tile = whiteTile;
                if (missing) missing->emplace_back(i, j);
            }
            tiles.push_back({tile, 256 * i, 256 * j});
        }
    }
    return tiles;
}

// Paints the block's tiles, each shown in the preview in that order. Returns the offsets of the
// tiles missing from the cache, which are painted with the white tile.
std::vector<QPoint> paintblock(BuildContext& ctx, const BuildBlock& block) {
    std::vector<QPoint> missing;
    ctx.canvas.paintAll(blocktiles(ctx, block, &missing),
                        [&](const QImage& picture) { ctx.host.showPreview(picture); });
    return missing;
}

// An ordinary block whose compiled file is in the BGL cache is skipped; an edge-ring block never is.
bool needsbuild(const BuildContext& ctx, const BuildBlock& block) {
    return block.borderpass > 0 ||
           !fileexists(ctx.paths.bglCacheDir() + bglName(block.zoom, QStringLiteral("_"), block.x, block.y));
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
    if (needsbuild(ctx, block)) {
        const std::vector<QPoint> missing = paintblock(ctx, block);
        const QString bitmap = ctx.paths.tempFile(block.bmpname());
        ctx.canvas.save(bitmap);
        // The next block's tiles are decoded while the converter works on this one.
        if (ctx.next && needsbuild(ctx, *ctx.next)) ctx.canvas.prefetch(blocktiles(ctx, *ctx.next, nullptr));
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
