#pragma once

#include "core/app/host.h"
#include "core/app/job_state.h"

namespace ts {

// Snaps the corner fields to the tile area: zoom 15, whole blocks of 8 x 8 tiles, into xmin..ymax.
// Returns false, changing nothing but zoom, when a corner field holds no number.
bool tilearea(JobState& state, const Host& host);

// The tile count: tilesleft := the steps a download run will make for the current fields, check
// boxes and border; 0 while a corner field is empty or unreadable (the area then stays as it was).
void counttiles(JobState& state, const Host& host);

// Counts the tiles anew and shows the count in Text7; the resume point stays.
void recount(JobState& state, Host& host);

}  // namespace ts
