/*
 * Counts a run's failed and refused tile steps in a row, each against its own limit.
 */
#include "core/tiles/failure_streak.h"

namespace ts {

FailureStreak::Stop FailureStreak::add(TileOutcome outcome) {
    switch (outcome) {
        case TileOutcome::failed:
            // With a limit of 3, the third failure in a row stops the run.
            return ++failing_ >= failuresToStop_ ? Stop::failures : Stop::none;
        case TileOutcome::refused:
            return ++refused_ >= refusalsToStop_ ? Stop::refusals : Stop::none;
        case TileOutcome::usable:
        case TileOutcome::missing:
            failing_ = 0;
            refused_ = 0;
            return Stop::none;
        case TileOutcome::unanswered:
        case TileOutcome::unwritable:
        case TileOutcome::cancelled:
        case TileOutcome::insecure:
            break;  // the run ends anyway
    }
    return Stop::none;
}

}  // namespace ts
