#pragma once

#include <QString>

#include "bgl_record.h"

namespace resample {

// Compiles one control file: reads and checks it, reads the bitmap and blend mask it names
// (relative names from the working directory) and writes DestDir/DestBaseFileName.bgl, a record of
// what was compiled. Throws CompileError; no output file is written then.
BglRecord compile(const QString& controlFile);

}  // namespace resample
