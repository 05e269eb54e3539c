/*
 * Sleeps out a duration in slices of at most 20 ms, letting the host handle its events before each
 * check of the cancel flag.
 */
#include "core/tiles/run_wait.h"

#include <algorithm>
#include <thread>

namespace ts {

bool waitUnlessCancelled(const bool& cancel, Host& host, std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + duration;
    for (;;) {
        host.yield();
        if (cancel) return false;
        const auto now = Clock::now();
        if (now >= until) return true;
        // With 45 ms left, it sleeps 20, then 20, then 5.
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
}

}  // namespace ts
