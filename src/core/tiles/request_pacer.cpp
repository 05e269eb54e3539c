#include "core/tiles/request_pacer.h"

#include <algorithm>
#include <cmath>

#include "core/app/net_limits.h"

namespace ts {

double RequestPacer::rate() const {
    if (halvings_ == 0 || slowest_ <= 0) return rate_;
    const double base = rate_ > 0 ? rate_ : unlimitedAfterRefusal;
    return std::max(std::ldexp(base, -halvings_), std::min(base, slowest_));
}

RequestPacer::Clock::time_point RequestPacer::next() const {
    const double perSecond = rate();
    if (perSecond <= 0 || !anySent_) return Clock::time_point{};
    // The slowest pace a run may be given bounds the gap, which then always fits the clock.
    const double seconds = 1.0 / std::max(perSecond, minRate);
    const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    return last_ + gap;
}

void RequestPacer::sent(Clock::time_point now) {
    last_ = now;
    anySent_ = true;
}

void RequestPacer::refused() {
    // Past the slowest pace, a further halving would only take longer to undo.
    const double base = rate_ > 0 ? rate_ : unlimitedAfterRefusal;
    if (slowest_ > 0 && std::ldexp(base, -halvings_) > slowest_) ++halvings_;
    goodInARow_ = 0;
}

void RequestPacer::answered() {
    if (halvings_ == 0 || ++goodInARow_ < answersToSpeedUp) return;
    --halvings_;
    goodInARow_ = 0;
}

}  // namespace ts
