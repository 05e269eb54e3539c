#pragma once

#include <cstdint>
#include <optional>

#include "core/app/job_state.h"
#include "core/app/run_inputs.h"
#include "core/geo/tile_area.h"
#include "core/shell/window.h"

namespace ts {

// The four corner fields Text1..Text4; nothing when one of them holds no number.
std::optional<Corners> readcorners(const Window& window);

// Whether a run of the window's present state is a polygon run: polygon mode, a drawn area, and
// the corner fields still as the import that drew it wrote them.
bool polygonRun(const JobState& state, const Window& window);

// The inputs of a run as the window and the job state hold them now; nothing when a corner field
// holds no number.
std::optional<RunInputs> runinputs(const JobState& state, const Window& window);

// The tile count: tilesleft := the steps a download run will make for the current fields, check
// boxes and border. tilesleft is 0 while a corner field is empty or unreadable.
void counttiles(JobState& state, const Window& window);

// The steps of that run without the count field's limit: a wide border can make more than the
// count (a 32-bit number) holds. 0 without an area.
std::int64_t fulltilecount(const JobState& state, const Window& window);

// Counts the tiles anew and shows the count in Text7. The resume point becomes the new count (a
// point taken against another count would pass over tiles of this one), unless the user typed it.
void recount(JobState& state, Window& window);

}  // namespace ts
