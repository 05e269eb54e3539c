#pragma once

#include <QString>
#include <optional>

#include "core/app/host.h"
#include "core/app/run_inputs.h"
#include "core/platform/process_runner.h"
#include "core/scenery/block_progress.h"
#include "core/scenery/build_form.h"

namespace ts {

// The build run behind "Create BMP + Batch": the mosaic blocks, their control files, the batch
// file, the border blocks and the exclusion file, from whatever the tile cache of the program
// directory `basedir` holds. It works on `in`, taken once at its start (area, mode, border,
// scenery name, compression, latitude shift, mask mode, provider): a recount or a compression
// typed while the converter runs changes what the window shows, never the run. Returns the
// report, or nothing when the run failed; the user has then seen the "Break" message,
// whose second line names the cause. `progress` is told after every block position, may stop the
// run after any block (the batch file is then not completed, and the "Break" box says so), and
// hears what a completed run wrote. The block record beside BGLCache/ is brought up to date at
// the end of a completed run. Every refusal (an unsafe scenery name, a path the batch file's or
// the control files' code page cannot hold) comes before any file is written, and the batch file
// replaces an older one only when it is complete: a failed or stopped run leaves the older one as
// it was. `form` is the platform's own but in tests.
// The window's commands before and after are the caller's.
std::optional<BuildReport> buildrun(const QString& basedir, Host& host, ProcessRunner& runner, const RunInputs& in,
                                    const BlockProgress& progress = {}, const BuildForm& form = BuildForm{});

}  // namespace ts
