/*
 * Tests QtProcessRunner::runwait against a small helper program whose path comes from the
 * RUNWAIT_HELPER macro. Each test builds a runner with a callback that runwait calls while it
 * waits, so the test can count those turns or act in them. It then checks the ProcessResult fields
 * started, exitCode and error, and the report the helper wrote. reportLines reads that report back
 * as lines, and helperIn places a copy of the helper in a directory with an awkward name.
 */
#include "core/platform/process_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "qt_print.h"

namespace ts {
namespace {

QString helperProgram() { return QStringLiteral(RUNWAIT_HELPER); }

// Gives an empty list when the file cannot be opened, so a report that was never written fails the
// comparison. The empty piece after the closing newline is dropped, so "first\ndone\n" gives two
// lines.
QStringList reportLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// A copy of the helper in `directory` (created), keeping its permissions.
QString helperIn(const QString& directory) {
    QDir().mkpath(directory);
    const QString copy = directory + "/" + QFileInfo(helperProgram()).fileName();
    EXPECT_TRUE(QFile::copy(helperProgram(), copy)) << copy.toStdString();
    return copy;
}

TEST(RunWait, ReturnsOnlyWhenTheProgramHasEndedAndServicesTheEventLoopMeanwhile) {
    QTemporaryDir dir;
    const QString report = dir.filePath("report.txt");
    const QString go = dir.filePath("go");
    // The helper cannot end before the third turn of the event loop lets it go on.
    int yields = 0;
    QtProcessRunner runner([&] {
        // The helper waits for the go file, so creating it only in the third callback shows that
        // runwait kept calling back while the program ran and did not return before the program
        // ended.
        if (++yields == 3) QFile(go).open(QIODevice::WriteOnly);
    });

    const ProcessResult result = runner.runwait(helperProgram(), {report, go, "first"});

    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(reportLines(report), QStringList({"first", "done"}));
    EXPECT_GE(yields, 3);
}

TEST(RunWait, AProgramThatEndsWithAFailureStatusStartedAndGivesItsStatus) {
    QtProcessRunner runner({});
    const ProcessResult result = runner.runwait(helperProgram(), {});  // too few arguments: exit status 2
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 2);
}

TEST(RunWait, AProgramThatCannotStartIsToldAtOnce) {
    QTemporaryDir dir;
    QFile notExecutable(dir.filePath("plain.txt"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.write("not a program");
    notExecutable.close();
    notExecutable.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A file below a missing directory, a directory, and a file without execute permission: none
    // of them can start.
    const QStringList programs = {dir.filePath("Iview/i_view32.exe"), dir.path(), notExecutable.fileName()};
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        int yields = 0;
        QtProcessRunner runner([&] { ++yields; });

        const ProcessResult result = runner.runwait(program, {"/convert=x.bmp"});
        EXPECT_FALSE(result.started);
        EXPECT_FALSE(result.error.isEmpty());  // the system's reason, for the message that names the program
        // Zero callbacks means the failure to start was reported before any waiting began.
        EXPECT_EQ(yields, 0);
    }
}

TEST(RunWait, PassesPathsAndArgumentsAsTheyAreWithoutAShell) {
    QTemporaryDir dir;
    // A program directory that a shell would split or act on.
#if defined(Q_OS_WIN)
    const QString programDir = dir.filePath("Tool dir & 'x' ; $(touch pwned) %PATH%");
#else
    const QString programDir = dir.filePath("Tool dir & 'x' ; $(touch pwned) \"q\" `touch pwned2`");
#endif
    const QString helper = helperIn(programDir);
    const QString report = programDir + "/report of run.txt";
    // The arguments hold blanks, quotes, shell operators, a wildcard, an empty string and a
    // trailing backslash. The helper echoes each one on its own line, so any splitting, quoting or
    // expansion would change the report.
    const QStringList arguments = {"a b", "it's",  "\"quoted\"", "$(touch pwned3)", "; touch pwned4",    "&",
                                   "|",   "*.bmp", "",           "back\\",          "/ini=" + programDir};
    QtProcessRunner runner({});

    EXPECT_TRUE(runner.runwait(helper, QStringList{report, "-"} + arguments).started);

    EXPECT_EQ(reportLines(report), arguments + QStringList{"done"});
    // Both the working directory and the temporary directory are checked, because a touch run by a
    // shell could have created these files in either place.
    for (const char* name : {"pwned", "pwned2", "pwned3", "pwned4"}) {
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(name))) << name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name;
    }
}

}  // namespace
}  // namespace ts
