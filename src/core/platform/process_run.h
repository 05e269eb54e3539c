#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/platform/process_runner.h"

namespace ts {

// `runwait` on the platform's process API: the program is started from its argument vector, never
// through a shell (on Windows the vector is quoted by the standard rules), with its window hidden
// where the platform has windows. While it runs, `yield` is called every 10 ms so the caller's
// event loop stays serviced; there is no overall time limit.
class QtProcessRunner : public ProcessRunner {
public:
    explicit QtProcessRunner(std::function<void()> yield) : yield_(std::move(yield)) {}

    ProcessResult runwait(const QString& program, const QStringList& arguments) override;

private:
    std::function<void()> yield_;
};

}  // namespace ts
