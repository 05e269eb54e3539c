#pragma once

#include <filesystem>

#include "record_text.h"

namespace resample {

// Compiles one control file: reads and checks it, reads the bitmap and blend mask it names
// (relative names from the working directory) and writes DestDir/DestBaseFileName.bgl, a record of
// what was compiled. Throws CompileError; no output file is written then.
Record compile(const std::filesystem::path& controlFile);

}  // namespace resample
