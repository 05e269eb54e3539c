/*
 * Starts test programs, chiefly tilescenery-cli from the built distribution, with --base set to
 * the test's program directory and standard input closed. finishRun collects the result for
 * runProgram, runCli and runs begun with startCli.
 */
#include "cli_run.h"

namespace ts::test {

namespace {

const QString cliProgram = QStringLiteral(TS_DIST_DIR "/tilescenery-cli");

}  // namespace

ProgramRun finishRun(QProcess& process, int timeoutMs) {
    // After a timeout the process is killed and awaited again, so its exit status is settled
    // before it is read.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    // A killed or crashed process does not end normally, so its exit code is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    process.closeWriteChannel();
    return finishRun(process, timeoutMs);
}

void startCli(QProcess& process, const ProgramDir& dir, const QStringList& arguments) {
    process.start(cliProgram, QStringList{"--base", dir.path()} + arguments);
    process.closeWriteChannel();
}

ProgramRun runCli(const ProgramDir& dir, const QStringList& arguments, int timeoutMs) {
    return runProgram(cliProgram, QStringList{"--base", dir.path()} + arguments, timeoutMs);
}

}  // namespace ts::test
