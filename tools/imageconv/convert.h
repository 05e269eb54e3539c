#pragma once

#include "convert_options.h"

namespace imageconv {

// Reads the input, resizes, brightens and sharpens it as asked, and writes the output. Throws
// ConvertError; the output file is then as it was before.
void convert(const ConvertOptions& options);

}  // namespace imageconv
