#pragma once

#include <QString>
#include <cstdint>

#include "core/app/job_state.h"

namespace ts {

// Writes the control file of an edge-ring block whose top-left tile is (blockx, blocky) at zoom:
// the already enlarged bitmap blended with the side mask `maskfile` of the program's source
// directory. No latitude shift, no mask copy, no converter run. Sets infname; failures are
// thrown as BuildFailure.
void writeborderinf(JobState& state, std::int32_t blockx, std::int32_t blocky, const QString& maskfile);

}  // namespace ts
