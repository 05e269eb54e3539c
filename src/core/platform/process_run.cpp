#include "core/platform/process_run.h"

#include <QProcess>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#include <csignal>
#endif
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace ts {

namespace {

constexpr int yieldInterval = 10;  // milliseconds between two turns of the event loop

}  // namespace

ProcessResult QtProcessRunner::runwait(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Nothing to read from us; its own messages go where ours go, so a failing converter is seen
    // on a terminal, and nothing piles up in memory.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#if defined(Q_OS_WIN)
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* call) {
        call->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        call->startupInfo->wShowWindow = SW_HIDE;
    });
#endif
#if defined(Q_OS_UNIX)
    // The program runs in a process group of its own, so a Ctrl-C meant for us (which the build
    // turns into a stop after the block in work) does not kill it halfway; and it ends with us
    // where the platform has a parent-death signal, so no converter outlives a killed tool.
    process.setChildProcessModifier([] {
        setpgid(0, 0);
#if defined(Q_OS_LINUX)
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
#endif
    process.start();
    if (!process.waitForStarted(-1)) return {false, -1, process.errorString()};
    while (!process.waitForFinished(yieldInterval)) {
        if (process.state() == QProcess::NotRunning) break;  // ended between two waits, or crashed
        if (yield_) yield_();
    }
    // The process and its handles are released with `process`.
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    return {true, crashed ? -1 : process.exitCode(), QString()};
}

}  // namespace ts
