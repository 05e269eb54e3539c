#pragma once

#include <QString>
#include <QStringList>

namespace ts {

// Starts an outside program from an argument vector (never through a shell) and returns when it
// has ended. Returns false when the program could not be started.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual bool runwait(const QString& program, const QStringList& arguments) = 0;
};

}  // namespace ts
