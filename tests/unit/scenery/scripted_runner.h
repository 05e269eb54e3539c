#pragma once

#include <QImage>
#include <functional>
#include <vector>

#include "core/platform/process_runner.h"
#include "core/scenery/converter_commands.h"

namespace ts::test {

// A ProcessRunner that records every call instead of starting a program. With `enlarge` set it
// does the converter's enlarge itself (the file named by /convert= doubled with QImage), so that
// the bitmaps are what the real converter leaves behind. `onCall` runs at every call, while the
// real runner would let the window handle its events. With `starts` false no program starts.
class ScriptedRunner : public ProcessRunner {
public:
    ProcessResult runwait(const QString& program, const QStringList& arguments) override;

    std::vector<ProgramCall> calls;
    bool enlarge = false;
    bool starts = true;
    std::function<void(const ProgramCall&)> onCall;
};

}  // namespace ts::test
