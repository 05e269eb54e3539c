#pragma once

#include <chrono>

#include "core/app/host.h"

namespace ts {

// Waits while the window handles its events, so that a cancel request ends the wait at once; true
// when the run may go on.
bool waitUnlessCancelled(const bool& cancel, Host& host, std::chrono::milliseconds duration);

}  // namespace ts
