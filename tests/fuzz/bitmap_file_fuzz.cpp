// The converter's bitmap reader: a file is a 24-bit bitmap whose every row lies inside it, another
// kind of file, or refused as damaged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bmp_file.h"
#include "convert_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    imageconv::bitmapBitsPerPixel(data, size);
    if (size == 0) return 0;
    imageconv::PixelBuffer file(size);
    std::memcpy(file.data(), data, size);
    try {
        const auto image = imageconv::bitmapFromFile(file, "fuzz.bmp");
        if (!image) return 0;
        // Touch the first and the last pixel of every row: the sanitizer sees a row outside.
        unsigned sum = 0;
        for (int y = 0; y < image->height; ++y) {
            const std::uint8_t* row = image->top + image->stride * y;
            sum += row[0] + row[image->width * 3 - 1];
        }
        if (sum == 0xFFFFFFFFu) std::abort();  // keeps the reads
    } catch (const imageconv::ConvertError&) {
    }
    return 0;
}
