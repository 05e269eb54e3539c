#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "core/app/job_state.h"
#include "core/scenery/build_form.h"

namespace ts {

// The build's files for compiling on Windows: maps.ini's WINDOWS_DIR, CODE_PAGES and COMPILE_JOBS
// (and the command line's --windows-dir, --code-pages and --compile-jobs), WSL's drives, and the
// form of the files that follows from them.

// A Windows program directory "X:\..." ("/" taken for "\", closing separators dropped); nothing
// for another text. `refusal` says why.
std::optional<QString> readWindowsDir(const QString& text, QString* refusal = nullptr);
// "OEM,ANSI": the two code pages' numbers, each one this system can write.
std::optional<std::pair<int, int>> readCodePages(const QString& text, QString* refusal = nullptr);
// A whole number 1..maxCompileJobs.
std::optional<int> readCompileJobs(const QString& text);

// A maps.ini line "WINDOWS_DIR=...", "CODE_PAGES=..." or "COMPILE_JOBS=..." (keys in any case,
// blanks around "=") into the job state. Returns whether the line is one of these, and what is
// wrong with it.
struct WindowsSettingLine {
    bool taken = false;
    std::optional<QString> error;
};
WindowsSettingLine readWindowsSetting(JobState& state, const QString& line);

// Under WSL (`proc`, see runsUnderWsl), a program directory on a Windows drive
// (/mnt/c/Scenery/TileScenery) gets its Windows name when neither maps.ini nor the command line
// gave one. Returns what the user should know: the directory taken, or why a directory elsewhere
// gets this system's form; empty when not under WSL or the directory was given.
QString wslWindowsDir(JobState& state, const QString& proc = QStringLiteral("/proc"));

// The form of the build's files for the job state: this system's own, or the Windows form of
// `windowsdir` with the chosen code pages; with the chosen compiler runs at once.
BuildForm buildform(const JobState& state);

// What the window and the command line say about that form; empty for this system's own form
// with one compiler run at a time.
QString buildFormText(const JobState& state);

}  // namespace ts
