#pragma once

#include <QString>
#include <QStringList>

namespace ts {

// How a run of an outside program went: whether it started at all and, when it did, the status
// it ended with (a crash counts as ended, with status -1). `error` is the system's reason when it
// did not start.
struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    QString error{};
};

// Starts an outside program from an argument vector (never through a shell) and returns when it
// has ended. The caller decides what a program that did not start means to the user.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult runwait(const QString& program, const QStringList& arguments) = 0;
};

}  // namespace ts
