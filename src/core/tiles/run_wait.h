#pragma once

#include <chrono>

#include "core/app/host.h"
#include "core/app/job_state.h"

namespace ts {

// Waits while the window handles its events, so that a cancel ends the wait at once; true when
// the run may go on.
bool waitwhilerunning(const JobState& state, Host& host, std::chrono::milliseconds duration);

}  // namespace ts
