#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel_buffer.h"

namespace imageconv {

// An 8-bit picture with three channels per pixel in blue, green, red order (a 24-bit Windows
// bitmap's order; the operations treat the channels alike). Rows are addressed from the top; in
// bitmap storage they lie bottom-up in memory, so `stride` is negative there.
struct Image {
    PixelBuffer buffer;
    std::uint8_t* top = nullptr;  // first byte of the top row
    std::ptrdiff_t stride = 0;    // from one row to the row below it, in bytes
    int width = 0;
    int height = 0;

    std::uint8_t* row(int y) const { return top + static_cast<std::ptrdiff_t>(y) * stride; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * 3; }
};

constexpr std::size_t bmpHeaderSize = 54;  // file header and BITMAPINFOHEADER

// The bytes of one stored bitmap row: three per pixel, padded to a multiple of four.
inline std::size_t bmpRowSize(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

// A picture laid out as a 24-bit bitmap file: room for the headers, then the rows bottom-up, so
// that it can be written out without a copy. The pixels are left uninitialised.
Image makeBitmapImage(int width, int height);

// Whether `image` is laid out so that a bitmap file header fits right before its bottom row and
// the rows follow at bitmap spacing.
bool hasBitmapLayout(const Image& image);

}  // namespace imageconv
