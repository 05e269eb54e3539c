#pragma once

#include <chrono>

namespace ts {

// The pace of a run's requests: at most `rate` a second (0: no limit), read-ahead, retries and
// parents included. A refusal (a 429, a 503, a check page) halves the pace, down to `slowest`, and
// a run without a limit takes one; a row of good answers doubles it again, back up to the
// configured one. A `slowest` of 0 keeps the pace as configured.
class RequestPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit RequestPacer(double rate, double slowest = 0.25) : rate_(rate), slowest_(slowest) {}

    // When the next request may go out: now or later.
    Clock::time_point next() const;
    // A request went at `now`: a little after its turn, it takes its turn's place.
    void sent(Clock::time_point now);
    void refused();
    void answered();
    // Requests a second now; 0: no limit.
    double rate() const;

    // The pace a run without a limit takes at its first refusal, before halving.
    static constexpr double unlimitedAfterRefusal = 16;
    static constexpr int answersToSpeedUp = 50;  // good answers in a row that undo one halving

private:
    double rate_;
    double slowest_;
    int halvings_ = 0;
    int goodInARow_ = 0;
    Clock::time_point last_{};
    bool anySent_ = false;
};

}  // namespace ts
