#pragma once

#include <cstdint>
#include <functional>

#include "core/scenery/build_report.h"

namespace ts {

// How far a build run has come, for a front end that shows it (a terminal's progress bar).
struct BlockProgress {
    // After every block position, built or skipped: how many are done, of how many.
    std::function<void(std::int64_t done, std::int64_t total)> blockDone;
    // Once when the run ends, before the message of a failure, so a progress line can be closed.
    std::function<void()> ended;
    // Asked after every block: true stops the run there, before its batch file is complete.
    std::function<bool()> stopRequested{};
    // Once after a completed run, with what it wrote.
    std::function<void(const BuildReport&)> written{};
};

}  // namespace ts
