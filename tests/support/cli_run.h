#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "program_dir.h"

namespace ts::test {

// How a program run by a test ended, with what it printed (decoded as UTF-8).
struct ProgramRun {
    int exitCode = -1;  // -1 when the program crashed or did not end in time
    QString out, err;
};

// Runs a program to its end with standard input closed, as from a script without a terminal
// (so a human check cannot be answered). A run that exceeds the time limit is killed.
ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 600000);

// tilescenery-cli of the built program, working on the test's program directory; the environment
// (http_proxy among it) is inherited.
ProgramRun runCli(const ProgramDir& dir, const QStringList& arguments, int timeoutMs = 600000);

// For runs a test interrupts: starts tilescenery-cli the same way, and collects its end.
void startCli(QProcess& process, const ProgramDir& dir, const QStringList& arguments);
ProgramRun finishRun(QProcess& process, int timeoutMs = 600000);

}  // namespace ts::test
