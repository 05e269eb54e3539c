/*
 * Builds and recognises pictures laid out like a 24-bit bitmap file: a 54-byte header slot, then
 * rows stored bottom-up at padded spacing, with top at the last stored row and a negative stride.
 */
#include "image.h"

namespace imageconv {

Image makeBitmapImage(int width, int height) {
    const std::size_t rowSize = bmpRowSize(width);
    Image image;
    image.buffer = PixelBuffer(bmpHeaderSize + rowSize * static_cast<std::size_t>(height));
    image.width = width;
    image.height = height;
    image.stride = -static_cast<std::ptrdiff_t>(rowSize);
    // For a 3 x 2 picture, rowSize is 12, the buffer is 78 bytes and top starts at byte 66.
    image.top = image.buffer.data() + bmpHeaderSize + rowSize * static_cast<std::size_t>(height - 1);
    return image;
}

bool hasBitmapLayout(const Image& image) {
    if (image.height <= 0 || image.stride != -static_cast<std::ptrdiff_t>(bmpRowSize(image.width))) return false;
    const std::uint8_t* bottom = image.row(image.height - 1);
    return bottom - image.buffer.data() >= static_cast<std::ptrdiff_t>(bmpHeaderSize);
}

}  // namespace imageconv
