#pragma once

#include <QString>

#include "core/app/job_state.h"

namespace ts {

// The web address of the current tile (tilex, tiley, zoom) for the configured service and
// version, with server number n. Virtual Earth uses quadkey, Herold the corner in lat and lon, so
// the caller sets those first. Empty when the service is none of the four, letter for letter.
QString tileaddress(const JobState& state, int n);

// A server number drawn uniformly from the service's range.
int drawserver(JobState& state);

}  // namespace ts
