#pragma once

#include "convert_options.h"
#include "other_formats.h"

namespace imageconv {

// Reads the input, resizes, brightens and sharpens it as asked, and writes the output; pictures
// other than 24-bit bitmaps go through the formats from `others`. Throws ConvertError; the output
// file is then as it was before.
void convert(const ConvertOptions& options, OtherFormatsSource others);

}  // namespace imageconv
