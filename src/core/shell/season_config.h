#pragma once

#include <QString>
#include <optional>

#include "core/app/job_state.h"

namespace ts {

// A maps.ini line "SEASONS=winter,hardwinter", "NIGHT=1" (or 0) or "SEASON_MONTHS_WINTER=11"
// (one per season, months 1..12 north of the equator; keys in any case, blanks around "=") into
// the job state. Returns whether the line is one of these, and what is wrong with it.
struct SeasonSettingLine {
    bool taken = false;
    std::optional<QString> error;
};
SeasonSettingLine readSeasonSetting(JobState& state, const QString& line);

}  // namespace ts
