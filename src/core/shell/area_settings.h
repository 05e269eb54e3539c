#pragma once

#include <QString>
#include <optional>

#include "core/app/job_state.h"

namespace ts {

// The feathered edge's width in pixels of the main zoom: maps.ini FEATHER and --feather.
inline constexpr int defaultFeather = 128;
inline constexpr int maxFeather = 2048;

// A maps.ini line "AREA=polygon|box" or "FEATHER=N" (keys in any case, blanks around "=")
// into the job state. Returns whether the line is one of these, and what is wrong with it.
struct AreaSettingLine {
    bool taken = false;
    std::optional<QString> error;
};
AreaSettingLine readAreaSetting(JobState& state, const QString& line);

// The feather width of a text, when it is a whole number 0..2048.
std::optional<std::int16_t> featherValue(const QString& text);

// Writes the area mode into maps.ini: the AREA line is replaced, or added at the end, and every
// other line stays as it was (with the file's own line ends). Returns the problem, if any.
std::optional<QString> saveAreaMode(const QString& mapsIni, bool polygon);

// What the window and the command-line tool say when polygon mode meets a border width.
inline const QString borderIgnoredText =
    QStringLiteral("Polygon mode: the border width is ignored; the feathered edge takes its place.");

}  // namespace ts
