#pragma once

#include "image.h"

namespace imageconv {

enum class Filter {
    nearest,   // each output pixel takes the source pixel nearest to its centre
    lanczos3,  // separable Lanczos kernel with three lobes, widened when shrinking
};

// The picture resampled to width × height, in bitmap layout. `brightness` is added to every
// channel of the resampled picture (the result clamped to 0..255) as it is stored, so that the
// large output buffer is written once. `threads` bands of rows are worked on at the same time.
Image resize(const Image& source, int width, int height, Filter filter, int brightness, int threads);

}  // namespace imageconv
