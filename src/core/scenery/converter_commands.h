#pragma once

#include <QString>
#include <QStringList>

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

// The first words of the cause when the converter cannot be started; the program's path and the
// system's reason follow.
inline const QString converterStartFailedText = QStringLiteral("Starten der Anwendung ist fehlgeschlagen!");

// Runs the converter for one step ("enlarge", "adjust") on a bitmap and waits for it. The step
// counts only when the converter started, ended with status 0 and left a bitmap of `pixels` x
// `pixels`; otherwise a BuildFailure names the step, the bitmap and the reason, so that no control
// file claims a size its bitmap does not have.
void runconverter(ProcessRunner& runner, const ProgramCall& call, const QString& step, const QString& bitmap,
                  int pixels);

}  // namespace ts
