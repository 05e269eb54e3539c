/*
 * Runs the main pass of a polygon run. It lists the strip's block positions that hold tiles of the
 * run and computes their blend masks on all cores, saving each mask that is neither wholly white
 * nor wholly black. It then hands every block that shows anything to buildblocks. Block numbers
 * count every position of the strip.
 */
#include "core/scenery/area_blocks.h"

#include <QImageWriter>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/scenery/blend_mask.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/build_strips.h"

namespace ts {

namespace {

// A block of the pass that is built, with its number and whether it has a mask.
struct AreaBlock {
    BlockPosition position;
    std::int32_t blockno = 0;
    // False when the mask is wholly white: no mask file is saved, and the block is built as an
    // ordinary one.
    bool blended = false;
    bool blank = false;  // a black mask: nothing of it shows
};

// Computes and saves the masks, one block per task on every core.
void writeMasks(const Paths& paths, const AreaTiles& tiles, std::vector<AreaBlock>& blocks) {
    const std::int16_t zoom = tiles.strip().zoom;
    const double edge = 256.0 * blockTiles(zoom);
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::optional<QString> failure;
    const auto work = [&] {
        // Each worker claims the next unclaimed index from the shared counter, so every block is
        // handled by exactly one thread and each thread writes only its own AreaBlock.
        for (std::size_t k = next++; k < blocks.size(); k = next++) {
            AreaBlock& b = blocks[k];
            // The block's square in pixels: its position scaled by 256, edge pixels on a side.
            const PixelRect ground{b.position.x * 256.0, b.position.y * 256.0, b.position.x * 256.0 + edge,
                                   b.position.y * 256.0 + edge};
            const QImage mask = blendMask(tiles.shape(), tiles.feather(), ground, blendMaskEdge);
            b.blended = !wholeWhite(mask);
            b.blank = wholeBlack(mask);
            if (!b.blended || b.blank) continue;
            const QString path =
                paths.tempFile(BuildBlock{zoom, b.position.x, b.position.y, b.blockno, 0, true}.blendMaskName());
            // Uncompressed: 4 MiB of a temporary file are written in a sixth of the time LZW takes.
            QImageWriter writer(path, "tiff");
            writer.setCompression(0);
            if (!writer.write(mask)) {
                // Several workers may fail; the lock keeps the message whole, and the one written
                // last is the one thrown.
                const std::lock_guard lock(failureLock);
                failure = QStringLiteral("Cannot save the blend mask %1: %2").arg(path, writer.errorString());
            }
        }
    };
    // hardware_concurrency may report 0, hence at least one; the calling thread is one of the
    // workers, so threadCount - 1 threads are started.
    const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < threadCount; ++i) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    // Thrown only after every thread has joined, so no worker still uses the blocks.
    if (failure) throw BuildFailure{*failure};
}

}  // namespace

std::vector<BlockPosition> polygonBlocks(const AreaTiles& tiles) {
    std::vector<BlockPosition> built;
    for (const BlockPosition& p : blockPositions(tiles.strip())) {
        if (tiles.holdsBlock(p.x, p.y)) built.push_back(p);
    }
    return built;
}

std::int64_t polygonBlockCount(const AreaTiles& tiles) {
    return static_cast<std::int64_t>(polygonBlocks(tiles).size());
}

std::int32_t polygonpass(BuildContext& ctx, const AreaTiles& tiles) {
    const TileStrip& strip = tiles.strip();
    std::vector<AreaBlock> blocks;
    std::int32_t blockno = 0;
    for (const BlockPosition& p : blockPositions(strip)) {
        // For example, if of positions 0 to 4 only 1 and 3 hold tiles, they keep numbers 1 and 3
        // and the pass returns 5.
        if (tiles.holdsBlock(p.x, p.y)) blocks.push_back({p, blockno, false});
        ++blockno;
    }
    writeMasks(ctx.paths, tiles, blocks);

    ctx.batch.section(strip.zoom == 16 ? QStringLiteral("REM Zoom=16") : QStringLiteral("REM Zoom=15"));
    ctx.canvas.reset(256 * blockTiles(strip.zoom));
    // The context points at the run's tiles while buildblocks builds this pass, and at nothing
    // afterwards.
    ctx.polygon = &tiles;
    std::vector<BuildBlock> built;
    for (const AreaBlock& b : blocks) {
        if (!b.blank) built.push_back({strip.zoom, b.position.x, b.position.y, b.blockno, 0, b.blended});
    }
    buildblocks(ctx, built, strip, Side::left);
    ctx.polygon = nullptr;
    return blockno;
}

}  // namespace ts
