#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/app/run_inputs.h"
#include "core/shell/area_settings.h"

namespace ts {

// A maps.ini line "WATER=FILE" (a water file, relative to the program directory; the key may come
// on several lines) or "WATER_FEATHER=N" (the shore's width, 0..64 pixels of the main zoom) into
// the job state.
AreaSettingLine readWaterSetting(JobState& state, const QString& line);

// The shore width of a text, when it is a whole number 0..64.
std::optional<std::int16_t> waterFeatherValue(const QString& text);

// Reads the water files for the run `in` (its ground with the border rings) into in.water, once:
// the set stays in the job state and is read again only when the files, an edit of one (its size
// or time of change) or the ground change. A
// water file that cannot be read is refused with an "Error" message naming it, and false; notices
// (a file without water in the area, features an extract cut off) are shown once per reading.
// Without water files in.water stays empty.
bool preparewater(JobState& state, RunInputs& in, Host& host);

// The title of the water notices.
inline const QString waterTitle = QStringLiteral("Water");

}  // namespace ts
