#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace resample {

// A picture read from a baseline TIFF file as grey values, one byte per pixel, rows from the top.
struct GreyPicture {
    int width = 0;
    int height = 0;
    int depth = 0;     // 8 for a grey file, 32 for a colour one (as an image library holds it)
    int channels = 0;  // the samples of a pixel in the file: 1 for grey, 3 or 4 for colour
    std::vector<std::uint8_t> pixels;
};

// Whether `bytes` start as a TIFF file does.
bool isTiff(const std::vector<std::uint8_t>& bytes);

// Reads the first picture of a TIFF file: 8-bit grey (either photometric sense) or RGB/RGBA in
// strips, uncompressed or LZW, with or without the horizontal predictor. Colour is taken to grey
// as (11 red + 16 green + 5 blue) / 32. Throws std::runtime_error with the fault.
GreyPicture readGreyTiff(const std::vector<std::uint8_t>& bytes);

}  // namespace resample
