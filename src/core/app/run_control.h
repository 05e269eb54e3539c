#pragma once

#include <cstdint>
#include <random>

namespace ts {

// The live part of a download run, which the window keeps: its cancel request, where the run
// fetches from, its count of steps and the random source of its server numbers. Everything else
// a run uses is a copy taken at its start (RunInputs).
struct RunControl {
    // Set by a background click. The run clears it where it starts afresh: at its start, and at
    // the start of a border phase unless the host keeps a cancel (Host::keepsCancel).
    bool& cancel;
    std::mt19937& random;       // server numbers and the spread of retry waits
    std::int32_t steps = 0;     // the tile steps still to go at the start: the count
    std::int32_t resumeAt = 0;  // a step fetches its tile only while resumeAt >= the steps left
};

}  // namespace ts
