#pragma once

#include <filesystem>
#include <string>

#include "pixel_buffer.h"

namespace resample {

// What the stand-in takes from a Windows bitmap: its size and the checksum of its pixels as blue,
// green, red rows from the top.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::string checksum;
};

// Reads an uncompressed bitmap of 24 bits per pixel, or of 1, 4 or 8 bits with a palette, or of 32
// bits. Throws imageconv::ConvertError naming `path` for one that is damaged, truncated or of
// another kind.
BitmapPixels readBitmapPixels(imageconv::PixelBuffer& file, const std::filesystem::path& path);

}  // namespace resample
