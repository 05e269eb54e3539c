#pragma once

#include <cstdint>

#include "core/app/run_inputs.h"

namespace ts {

// The blocks of a build of `in` that its water reaches, which get a land/water mask: the blocks
// of every pass (in a polygon run only those it builds) that lie within the shore's width of a
// water polygon. 0 without water.
std::int64_t waterBlockCount(const RunInputs& in);

}  // namespace ts
