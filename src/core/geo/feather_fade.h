#pragma once

#include <cstdint>

namespace ts {

// The blend mask's value at `distance` pixels outside a polygon area with a feathered edge
// `feather` pixels wide: 255 (1 - smoothstep(distance / feather)), rounded; 0 from the feather on.
std::uint8_t featherFade(double distance, int feather);

// The distance from which featherFade is 0: a little less than the feather, since the last
// values round to 0. Ground at least this far from the area shows nothing of its imagery.
double featherReach(int feather);

}  // namespace ts
