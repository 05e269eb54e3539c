#pragma once

#include "core/scenery/build_form.h"
#include "core/scenery/code_page.h"

namespace ts::test {

// The code pages of a Western European Windows, as strict as the build's own encoders there:
// OEM 850, in which cmd.exe reads batch files, and ANSI 1252, in which the compiler reads control
// files.
CodePage oem850();
CodePage ansi1252();

// What a build on such a Windows writes: "\" separators, the batch file in 850, the control files
// in 1252.
BuildForm windowsForm();

}  // namespace ts::test
