#pragma once

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/platform/url_download.h"

namespace ts {

// The "Download Tiles" command: the main area in the chosen mode, a notice per finished zoom
// level, then the zoom-14 frame and the zoom-13 rings when a border is set. tilesleft holds the
// tile count and resumeat the resume point when it starts. The area, the mode and the border are
// taken once at the start, so recounts made while the run yields do not move it.
//
// A complete run enables "Create BMP + Batch" (Command::Createbmp); a cancelled one runs the
// cancel clean-up, which enables "Download Tiles" again. Returns false when the run had to end
// because a verification could not be answered; the cancel clean-up has run then too, the tile
// cache is left as it is and Text7 still shows the count at the tile in question.
bool downloadrun(JobState& state, Host& host, UrlDownload& downloader);

}  // namespace ts
