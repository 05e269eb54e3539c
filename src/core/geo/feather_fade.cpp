#include "core/geo/feather_fade.h"

namespace ts {

std::uint8_t featherFade(double distance, int feather) {
    if (distance >= feather) return 0;
    const double t = distance / feather;
    return static_cast<std::uint8_t>(255 * (1 - t * t * (3 - 2 * t)) + 0.5);  // rounded: the value is not negative
}

double featherReach(int feather) {
    if (feather <= 0) return 0;
    // The fade falls steadily: halve the stretch between a distance that shows and one that does not.
    double shows = 0, blank = feather;
    for (int i = 0; i < 60; ++i) {
        const double middle = (shows + blank) / 2;
        (featherFade(middle, feather) > 0 ? shows : blank) = middle;
    }
    return blank;
}

}  // namespace ts
