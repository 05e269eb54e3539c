#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/app/host.h"
#include "core/app/paths.h"
#include "core/app/run_inputs.h"
#include "core/cache/tile_cache.h"
#include "core/geo/area_tiles.h"
#include "core/geo/tile_steps.h"
#include "core/platform/process_runner.h"
#include "core/scenery/batch_file.h"
#include "core/scenery/block_canvas.h"
#include "core/scenery/block_names.h"
#include "core/scenery/block_progress.h"
#include "core/scenery/block_record.h"
#include "core/scenery/build_form.h"

namespace ts {

// What the blocks of one build run share: the run's inputs (taken once at its start), the program
// directory, the preview, the converter runs, the open batch file, the canvas of the current pass,
// the run's own scenery name and the form of the files it writes.
struct BuildContext {
    const RunInputs& in;
    QString basedir;
    Host& host;
    ProcessRunner& runner;
    Paths paths;
    QString scenename;
    BatchFile& batch;
    BlockCanvas& canvas;
    BlockProgress progress;
    const BuildForm& form;
    TileCache tiles;  // where the blocks' tiles lie
    std::int64_t blocksTotal = 0;
    std::int64_t blocksDone = 0;
    BlockRecord record{};  // what the compiled blocks were built from, brought up to date per block
    BuildReport report{};
    // A polygon run: tiles outside its set are painted null white.
    const AreaTiles* polygon = nullptr;
    std::optional<BuildBlock> next{};  // the block after this one on the same canvas, if any
    // The run's water in pixels of the main zoom: blocks it reaches get a land/water mask.
    std::shared_ptr<const AreaShape> water{};
};

// One block position of the main pass or a border strip, in this order: the cache test (an
// ordinary block whose compiled file is in the BGL cache is skipped, unless the block record shows
// that it was built with tiles missing that are now cached or with other settings: then the
// outdated compiled file is removed and the block built again; an edge-ring block is never
// skipped), painting the cached tiles (white where one is missing) onto the canvas, saving the bitmap,
// enlarging it (all but zoom 16), the control file (with the side mask of `strip`'s side in the
// edge ring), the resample line, white restored in the missing tiles' areas, then the copy line
// (and in the edge ring the delete line) and a blank line. A converter step that fails ends the
// run before the block's control file and batch lines. A blended block of a polygon run is built
// like an edge-ring block (never skipped, its compiled file deleted after the copy).
void buildblock(BuildContext& ctx, const BuildBlock& block, const TileStrip& strip, Side side);

// The blocks in their order, each with the next one's tiles decoded while the converter works
// (when the next is sure to be built). A stop asked for between two blocks ends the run there
// (BuildStopped).
void buildblocks(BuildContext& ctx, const std::vector<BuildBlock>& blocks, const TileStrip& strip, Side side);

// The lines every block position ends with: the copy line from the BGL cache into the scenery
// folder, in the edge ring the delete line of the compiled file, and a blank line.
void copylines(BatchFile& batch, const Paths& paths, const QString& scenename, const BuildBlock& block);

}  // namespace ts
