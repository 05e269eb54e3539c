#pragma once

#include "core/app/job_state.h"
#include "core/shell/run_inputs.h"
#include "core/shell/window.h"

namespace ts {

// What the main window's fields do when the user edits or leaves them. The desktop program calls
// these from its event handlers; the command-line tool calls them for its options.

// Text6, key released: the field is trimmed and compression takes its number.
void compressionKeyReleased(JobState& state, Window& host);
// Text6, focus lost: the field is brought within 50..100.
void compressionLeft(JobState& state, Window& host);

// rand, focus lost: border takes the field's number (never below 0), then recount.
void borderLeft(JobState& state, Window& host);

// maskmodus, mouse released on it: checking disables the border field and sets the border to 0.
void maskClicked(JobState& state, Window& host, bool checked);

// Text7, focus lost, and a mouse press on the window background: the resume point takes the
// count field's number; a field that holds no whole number leaves it unchanged. A number other
// than the count counts as typed: recounts keep it until the next run or import.
void countLeft(JobState& state, Window& host);
void backgroundPressed(JobState& state, Window& host);

// "Delete Temp-Directory": removes the build's *.bmp, *.inf, *.pnm and *.tif files from the temp
// directory, in this order. Every error (no such file, a file in use, no directory) is ignored.
void deletetemp(const JobState& state);

}  // namespace ts
