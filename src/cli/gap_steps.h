#pragma once

#include <vector>

#include "cli/terminal_host.h"
#include "core/app/job_state.h"
#include "core/cache/filled_tiles.h"

namespace ts {

// The "overview" step: the picture of the area's tiles as the cache holds them, written as
// NAME_overview.png (overview.png without a scenery name) into the program directory; prints the
// counts and the file's path. Returns the exit status.
int overviewStep(JobState& state, TerminalHost& host);

// Before a download with --refetch-filled: removes the area's recorded filled tiles from the
// cache and the record, says how many, and returns them for refetchEnded.
std::vector<Tile> refetchStarts(JobState& state, const TerminalHost& host);

// After that download, also a cancelled one: how the removed tiles came back.
void refetchEnded(const JobState& state, const std::vector<Tile>& removed);

}  // namespace ts
