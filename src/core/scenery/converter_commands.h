#pragma once

#include <QString>
#include <QStringList>

#include "core/app/host.h"
#include "core/app/paths.h"
#include "core/platform/process_runner.h"

namespace ts {

// One run of an outside program: the program and its arguments, passed as they are.
struct ProgramCall {
    QString program;
    QStringList arguments;
    bool operator==(const ProgramCall&) const = default;
};

// The image converter enlarging temp/bmpname to twice its size, in place:
//   i_view32.exe B/temp/F /ini=B/Iview /resize=(200p,200p) /resample /convert=B/temp/F
ProgramCall enlargeCommand(const Paths& paths, const QString& bmpname);

// The image converter adjusting temp/bmpname in place:
//   i_view32.exe B/temp/F /ini=B/Iview /bright=-5 /sharpen=10 /convert=B/temp/F
ProgramCall adjustCommand(const Paths& paths, const QString& bmpname);

// The warning when the converter cannot be started, and the title of its box.
inline const QString converterStartFailedText = QStringLiteral("Starten der Anwendung ist fehlgeschlagen!");
inline const QString converterWarningTitle = QStringLiteral("TileScenery");

// Runs the converter and waits for it. One that cannot be started is reported by the warning,
// once per call; the build goes on as if it had run, and its own failures go unnoticed.
void runconverter(ProcessRunner& runner, Host& host, const ProgramCall& call);

}  // namespace ts
