#include "core/scenery/build_block.h"

#include <QFile>
#include <QImageWriter>
#include <QPoint>
#include <algorithm>
#include <vector>

#include "core/geo/block_geometry.h"
#include "core/platform/cached_tile.h"
#include "core/platform/file_exists.h"
#include "core/scenery/bitmap_file.h"
#include "core/scenery/blend_mask.h"
#include "core/scenery/block_pictures.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/build_strips.h"
#include "core/scenery/control_files.h"
#include "core/scenery/converter_commands.h"
#include "core/scenery/season_plan.h"
#include "core/scenery/water_mask.h"

namespace ts {

namespace {

// The block's tiles, column offset i outer and row offset j inner, each at (256 i, 256 j), with
// the white tile for those missing from the cache, whose offsets go to `missing`.
std::vector<BlockCanvas::Tile> blockTileFiles(const BuildContext& ctx, const BuildBlock& block,
                                              std::vector<QPoint>* missing) {
    const QString whiteTile = ctx.paths.sourceFile(QStringLiteral("weisz.jpg"));
    std::vector<BlockCanvas::Tile> tiles;
    for (int i = 0; i < block.tiles(); ++i) {
        for (int j = 0; j < block.tiles(); ++j) {
            const Tile at{block.zoom, block.x + i, block.y + j};
            QString tile = ctx.tiles.file(at);
            const bool outside = ctx.polygon && !ctx.polygon->contains(at);
            if (outside || !tileCached(tile)) {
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
std::vector<QPoint> paintBlock(BuildContext& ctx, const BuildBlock& block) {
    std::vector<QPoint> missing;
    ctx.canvas.paintAll(blockTileFiles(ctx, block, &missing),
                        [&](const QImage& picture) { ctx.host.showPreview(picture); });
    return missing;
}

// Whether a block is built whatever its record says: an edge-ring or blended block, or one whose
// compiled file is not in the BGL cache. Free of side effects, for the decoding ahead.
bool surelyBuilt(const BuildContext& ctx, const BuildBlock& block) {
    return block.borderpass != 0 || block.blended ||
           !fileexists(ctx.paths.bglCacheDir() + bglName(block.zoom, QStringLiteral("_"), block.x, block.y));
}

// Whether a compiled block must be built again: it was built with other settings, or with tiles
// missing that the cache now holds.
bool outdated(const BuildContext& ctx, const BuildBlock& block, const BlockSource& had, const BlockSource& wanted) {
    if (!had.sameSettings(wanted)) return true;
    for (const QPoint& tile : had.missing) {
        if (ctx.tiles.has({block.zoom, block.x + tile.x(), block.y + tile.y()})) {
            return true;
        }
    }
    return false;
}

// The block's pictures by the latitude of its centre.
std::vector<PicturePlan> plan(const BuildContext& ctx, const BlockGeometry& geometry) {
    return picturePlan(ctx.in.seasons, geometry.corner.lat + geometry.ydim * geometry.pixels / 2);
}

// The block's land/water mask of its bitmap's size, saved beside the bitmap as an uncompressed
// 8-bit TIFF; nothing when the water that came near leaves every pixel land.
std::optional<MaskSource> writeWaterMask(const BuildContext& ctx, const BuildBlock& block, QImage& mask) {
    mask = waterMask(*ctx.water, ctx.in.waterFeather, blockGround(block, ctx.in.mainZoom()), block.pixels());
    if (wholeWhite(mask)) return std::nullopt;
    const QString name = waterMaskName(block);
    const QString path = ctx.paths.tempFile(name);
    QImageWriter writer(path, "tiff");
    writer.setCompression(0);
    if (!writer.write(mask)) {
        throw BuildFailure{QStringLiteral("Cannot save the water mask %1: %2").arg(path, writer.errorString())};
    }
    return MaskSource{QStringLiteral("."), name, mask.width(), mask.height()};
}

void removeCompiled(const QString& path) {
    QFile file(path);
    if (!file.remove()) {
        throw BuildFailure{
            QStringLiteral("Cannot remove the outdated compiled block %1: %2").arg(path, file.errorString())};
    }
}

}  // namespace

void copylines(BatchFile& batch, const Paths& paths, const QString& scenename, const BuildBlock& block) {
    const QString name = bglName(block.zoom, block.separator(), block.x, block.y);
    const QString compiled = paths.bglCacheDir() + name;
    batch.copy(compiled, paths.sceneryDir(scenename) + name);
    if (block.borderpass != 0 || block.blended) batch.remove(compiled);
    batch.blank();
}

void buildblock(BuildContext& ctx, const BuildBlock& block, const TileStrip& strip, Side side) {
    const QString cached = ctx.paths.bglCacheDir() + bglName(block.zoom, QStringLiteral("_"), block.x, block.y);
    const QString recordName = bglBaseName(block.zoom, QStringLiteral("_"), block.x, block.y);
    // Edge-ring blocks and the blended blocks of a polygon run are built every time and leave the
    // BGL cache again: they are not recorded.
    const bool recorded = block.borderpass == 0 && !block.blended;
    const BlockGeometry geometry = blockGeometry(block.zoom, block.x, block.y, block.tiles(), block.pixels());
    const std::vector<PicturePlan> blockPlan = plan(ctx, geometry);
    BlockSource wanted{ctx.in.maskMode ? QStringLiteral("masked") : QStringLiteral("single"),
                       ctx.in.compression,
                       ctx.in.deltaLatPixel,
                       {},
                       ctx.in.providerId()};
    const bool wet = ctx.water && waterReaches(*ctx.water, ctx.in.waterFeather, blockGround(block, ctx.in.mainZoom()));
    // The water and the shore's width it was masked with.
    if (wet) wanted.water = QStringLiteral("%1.%2").arg(ctx.in.water->fingerprint).arg(ctx.in.waterFeather);
    wanted.seasons = planText(blockPlan);
    bool build = !recorded || !fileexists(cached);
    if (!build) {
        const BlockSource* had = ctx.record.find(recordName);
        if (had && outdated(ctx, block, *had, wanted)) {
            // Removed now, so that a batch file that is never run leaves no outdated block behind.
            removeCompiled(cached);
            build = true;
            ++ctx.report.blocksRenewed;
        }
    }
    if (build) {
        // A control file from an earlier build never stands beside this block's bitmap.
        QFile::remove(ctx.paths.tempFile(block.infname()));
        const std::vector<QPoint> missing = paintBlock(ctx, block);
        const QString bitmap = ctx.paths.tempFile(block.bmpname());
        ctx.canvas.save(bitmap);
        // The next block's tiles are decoded while the converter works on this one.
        if (ctx.next && surelyBuilt(ctx, *ctx.next)) ctx.canvas.prefetch(blockTileFiles(ctx, *ctx.next, nullptr));
        if (block.enlarged()) {
            runconverter(ctx.runner, enlargeCommand(ctx.paths, block.bmpname()), QStringLiteral("enlarge"), bitmap,
                         block.pixels());
        }
        QImage landMask;
        const std::optional<MaskSource> water = wet ? writeWaterMask(ctx, block, landMask) : std::nullopt;
        if (water) ++ctx.report.waterMasks;
        // Once the converter is done with the bitmap: white again where tiles are missing, then
        // the pictures of the seasons and the night made from it (on land only, where the block
        // has water), just before the block's resample line needs them.
        const PictureStep pictures = [&] {
            restoreWhite(bitmap, missing, block.tiles());
            const BlockPictures made =
                makeBlockPictures(ctx.paths.tempDir(), block.bmpname(), block.stem(), blockPlan,
                                  water ? &landMask : nullptr, blockSeed(block.zoom, block.x, block.y));
            ctx.report.seasonPictures += made.written;
            ctx.report.seasonBytes += made.tempBytes;
            return made.sources;
        };
        if (block.blended) {
            writeareainf(ctx.in, ctx.basedir, ctx.runner, block, geometry, block.blendMaskName(), ctx.form, water,
                         pictures);
        } else if (block.borderpass != 0) {
            writeborderinf(ctx.in, ctx.basedir, block, geometry, sideMask(side, strip, block.y), ctx.form, water,
                           pictures);
        } else {
            writeblockinf(ctx.in, ctx.basedir, ctx.runner, block, geometry, ctx.form, water, pictures);
        }
        ctx.batch.resample(block.infname());

        // The report tells of the run's own tiles: a polygon run's tiles outside its set are white
        // by design, not missing.
        const auto belongs = [&](int i, int j) {
            return !ctx.polygon || ctx.polygon->contains({block.zoom, block.x + i, block.y + j});
        };
        std::int64_t own = 0;
        for (int i = 0; i < block.tiles(); ++i) {
            for (int j = 0; j < block.tiles(); ++j) own += belongs(i, j) ? 1 : 0;
        }
        const auto holes = std::count_if(missing.begin(), missing.end(),
                                         [&](const QPoint& tile) { return belongs(tile.x(), tile.y()); });
        ++ctx.report.blocksBuilt;
        ctx.report.tilesPainted += own;
        ctx.report.tilesMissing += static_cast<std::int64_t>(holes);
        if (holes > 0) ctx.report.blocksWithHoles << block.bmpname();
        if (recorded) {
            BlockSource source = wanted;
            source.missing = missing;
            ctx.record.set(recordName, std::move(source));
        }
    } else {
        ++ctx.report.blocksReused;
    }

    copylines(ctx.batch, ctx.paths, ctx.scenename, block);
    ++ctx.blocksDone;
    if (ctx.progress.blockDone) ctx.progress.blockDone(ctx.blocksDone, ctx.blocksTotal);
}

void buildblocks(BuildContext& ctx, const std::vector<BuildBlock>& blocks, const TileStrip& strip, Side side) {
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        ctx.next.reset();
        if (k + 1 < blocks.size()) ctx.next = blocks[k + 1];
        buildblock(ctx, blocks[k], strip, side);
        if (ctx.progress.stopRequested && ctx.progress.stopRequested()) {
            ctx.next.reset();
            throw BuildStopped{ctx.blocksDone, ctx.blocksTotal, ctx.paths.batchFile(ctx.scenename)};
        }
    }
    ctx.next.reset();
}

}  // namespace ts
