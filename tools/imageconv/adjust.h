#pragma once

#include "image.h"

namespace imageconv {

// Adds `brightness` (-255..255) to every channel, clamped to 0..255, then sharpens with strength
// `sharpen` (0: not at all; 1..99) as an unsharp mask: every channel value v becomes
//     v + (sharpen / 20) * (v - blur)
// clamped to 0..255, where blur is the 3 × 3 binomial blur (weights 1 2 1 / 2 4 2 / 1 2 1, over 16)
// around the pixel, with the edge pixels repeated beyond the picture. Flat areas keep their values;
// at an edge the difference between its sides grows. Works in place, `threads` bands at a time.
void adjust(Image& image, int brightness, int sharpen, int threads);

}  // namespace imageconv
