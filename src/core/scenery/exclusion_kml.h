#pragma once

#include "core/app/job_state.h"

namespace ts {

// Writes the exclusion file basedir/<scenename>_Exc.kml: the rectangle of the snapped area
// widened by the border frames (all but the edge ring), five times, one placemark per
// exclusion class. Leaves lon and lat at the rectangle's south-east corner. Failures are thrown
// as BuildFailure.
void exclusionkml(JobState& state);

}  // namespace ts
