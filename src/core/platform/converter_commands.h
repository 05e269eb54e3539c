#pragma once

#include <QString>
#include <QStringList>

#include "core/app/paths.h"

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

}  // namespace ts
