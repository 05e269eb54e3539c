#pragma once

#include <QString>
#include <optional>

#include "core/app/job_state.h"
#include "core/platform/process_runner.h"
#include "core/platform/url_download.h"
#include "core/scenery/block_progress.h"
#include "core/scenery/build_form.h"
#include "core/scenery/build_report.h"
#include "core/shell/window.h"
#include "core/tiles/download_run.h"

namespace ts {

// The three commands of the main window: what each does with the fields and the commands around
// the procedure it starts (kmlimport, downloadrun, buildrun), which never touch them.

// "Select KML" after its file dialog: the file's area (kmlimport) into the corner fields, the tile
// count, the resume point, the scenery field, and "Download Tiles" enabled and focused. A refused
// file has been reported and leaves the fields as they were (scenename already holds the new
// name). Returns false then.
bool selectKml(JobState& state, Window& window, const QString& path);

// "Download Tiles": the tile cache opened, the commands disabled while the run works on the
// inputs of this moment (runinputs), Text7 counting its steps down, a notice per finished zoom
// level. A completed run enables "Create BMP + Batch", focuses it, shows the globe and beeps;
// one that does not complete runs the cancel clean-up: the import and download commands come
// back, the tiles are counted anew (Text7 keeps the count it showed) and the preview shows the
// globe.
DownloadReport downloadCommand(JobState& state, Window& window, UrlDownload& downloader);

// "Create BMP + Batch": the commands disabled, the build run on the inputs of this moment; a
// completed run disables the corner and scenery fields, shows 0 in Text7 and enables "Select
// KML" again; a failed one leaves the commands disabled. Returns the run's report, or nothing.
std::optional<BuildReport> buildCommand(JobState& state, Window& window, ProcessRunner& runner,
                                        const BlockProgress& progress = {}, const BuildForm& form = BuildForm{});

}  // namespace ts
