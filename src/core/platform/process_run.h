#pragma once

#include <QString>
#include <QStringList>

#include "core/app/host.h"
#include "core/platform/process_runner.h"

namespace ts {

// `runwait` on the platform's process API: the program is started from its argument vector, never
// through a shell (on Windows the vector is quoted by the standard rules), with its window hidden
// where the platform has windows. While it runs, the host's event loop is serviced every 10 ms;
// there is no overall time limit. A program that cannot be started is reported by the warning
// through the host, once per call, and gives false.
class QtProcessRunner : public ProcessRunner {
public:
    explicit QtProcessRunner(Host& host) : host_(host) {}

    bool runwait(const QString& program, const QStringList& arguments) override;

    // The warning shown when a program cannot be started, and the title of its box.
    static constexpr char startFailedText[] = "Starten der Anwendung ist fehlgeschlagen!";
    static constexpr char title[] = "TileScenery";

private:
    Host& host_;
};

}  // namespace ts
