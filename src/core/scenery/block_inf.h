#pragma once

#include <cstdint>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/platform/process_runner.h"

namespace ts {

// Writes the control file of an ordinary block whose top-left tile is (blockx, blocky) at zoom:
// copies the general mask beside the bitmap (in both modes), shifts lat north by deltalatpixel
// pixels, writes a single-source file or, with "Mask modus" checked, a masked one, and has the
// image converter adjust the bitmap in place. Sets infname; leaves the shifted lat. Failures are
// thrown as BuildFailure.
void writeblockinf(JobState& state, const Host& host, ProcessRunner& runner, std::int32_t blockx, std::int32_t blocky);

}  // namespace ts
