#pragma once

#include <cstdint>
#include <functional>

namespace ts {

// Told after every block position of a build run: how many are done, of how many.
using BlockProgress = std::function<void(std::int64_t done, std::int64_t total)>;

}  // namespace ts
