#pragma once

#include "core/tiles/tile_request.h"

namespace ts {

// The run's one rule for a service that fails it: tile steps one after the other whose service
// kept failing (transfers, 429, 5xx, answers that are no whole picture) stop the run after
// `failures` of them; steps whose service refused them (a client error such as 401 or 403, a
// redirect that is not followed, a page or a picture of another size, and the parent likewise)
// stop it after `refusals`. Any other step ends both rows; a failing step does not end a row of
// refusals, nor a refused one a row of failures, so that a service that does both is stopped
// too.
class FailureStreak {
public:
    enum class Stop { none, failures, refusals };

    FailureStreak(int failures, int refusals) : failuresToStop_(failures), refusalsToStop_(refusals) {}

    // One step's outcome; whether the run stops here, and for which row.
    Stop add(TileOutcome outcome);
    // The steps of the failing row so far; 0 while the service does not fail.
    int failing() const { return failing_; }
    // The steps of the refused row so far.
    int refused() const { return refused_; }

private:
    int failuresToStop_;
    int refusalsToStop_;
    int failing_ = 0;
    int refused_ = 0;
};

}  // namespace ts
