#pragma once

#include <QImage>
#include <functional>
#include <vector>

#include "core/platform/process_runner.h"
#include "core/scenery/converter_commands.h"

namespace ts::test {

// A ProcessRunner that records every call instead of starting a program. Its enlarge leaves a
// bitmap of twice the size, as the real converter does: with `enlarge` set the picture itself
// (the file named by /convert= doubled with QImage), otherwise only a bitmap header of that size
// (the build reads no more of it, and the tests stay fast). `onCall` runs at every call, while the
// real runner would let the window handle its events. With `starts` false no program starts; a
// non-zero `exitCode` is the status of every run, which then changes nothing. With `keepPainted`
// the bitmap as the build painted it is kept as NAME.painted.bmp before the enlarge.
class ScriptedRunner : public ProcessRunner {
public:
    ProcessResult runwait(const QString& program, const QStringList& arguments) override;

    std::vector<ProgramCall> calls;
    bool enlarge = false;
    bool keepPainted = false;
    bool starts = true;
    int exitCode = 0;
    std::function<void(const ProgramCall&)> onCall;
};

// Where `keepPainted` keeps the painted bitmap of temp/NAME.bmp: temp/NAME.painted.bmp.
QString paintedCopy(const QString& bitmap);

// A 24-bit bitmap header of width x height with no pixels after it.
void writeBitmapHeader(const QString& path, int width, int height);

}  // namespace ts::test
