#pragma once

#include "app/host.h"
#include "app/job_state.h"
#include "platform/process_runner.h"

namespace ts {

// The "Create BMP + Batch" command: the mosaic blocks, their control files, the batch file, the
// border blocks and the exclusion file. Returns false when the run failed; the user has then
// seen the "Break" message.
bool buildrun(JobState& state, Host& host, ProcessRunner& runner);

}  // namespace ts
