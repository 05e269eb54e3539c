#pragma once

#include "app/host.h"
#include "app/job_state.h"
#include "platform/url_download.h"

namespace ts {

// The "Download Tiles" command: the main area in the chosen mode, a notice per finished zoom
// level, then the zoom-14 frame and the zoom-13 rings when a border is set. Returns false when
// the run had to end because a verification could not be answered.
bool downloadrun(JobState& state, Host& host, UrlDownload& downloader);

}  // namespace ts
