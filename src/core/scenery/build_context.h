#pragma once

#include <cstdint>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/app/paths.h"
#include "core/platform/process_runner.h"
#include "core/scenery/batch_file.h"
#include "core/scenery/block_canvas.h"
#include "core/scenery/block_progress.h"

namespace ts {

// What the procedures of one build run share besides the job state: the window, the converter
// runs, the open batch file and the canvas of the current pass.
struct BuildContext {
    JobState& state;
    Host& host;
    ProcessRunner& runner;
    Paths paths;
    BatchFile& batch;
    BlockCanvas& canvas;
    BlockProgress progress;
    std::int64_t blocksDone = 0;
    std::int64_t blocksTotal = 0;

    // Counts one block position, built or skipped.
    void blockDone() {
        ++state.blockno;
        ++blocksDone;
        if (progress.blockDone) progress.blockDone(blocksDone, blocksTotal);
    }
};

}  // namespace ts
