#include "core/platform/process_run.h"

#include <QProcess>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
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
    process.start();
    if (!process.waitForStarted(-1)) return {};
    while (!process.waitForFinished(yieldInterval)) {
        if (process.state() == QProcess::NotRunning) break;  // ended between two waits, or crashed
        if (yield_) yield_();
    }
    // The process and its handles are released with `process`.
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    return {true, crashed ? -1 : process.exitCode()};
}

}  // namespace ts
