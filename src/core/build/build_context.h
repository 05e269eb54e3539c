#pragma once

#include <cstdint>

#include "app/host.h"
#include "app/job_state.h"
#include "app/paths.h"
#include "build/batch_file.h"
#include "build/block_canvas.h"
#include "build/block_progress.h"
#include "platform/process_runner.h"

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
