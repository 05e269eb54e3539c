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
    // A request that went a little after its turn (the caller looks every few milliseconds) takes
    // its turn's place, so that such delays do not add up and the run keeps its rate; one that went
    // a whole gap late or more counts from when it went, so no burst follows a pause.
    const Clock::time_point turn = next();
    last_ = anySent_ && rate() > 0 && now > turn && now - turn < turn - last_ ? turn : now;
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
