#include "core/platform/process_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "core/app/paths.h"
#include "core/platform/converter_commands.h"
#include "qt_print.h"
#include "recording_host.h"

namespace ts {
namespace {

QString helperProgram() { return QStringLiteral(RUNWAIT_HELPER); }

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
    test::RecordingHost host;
    // The helper cannot end before the third turn of the event loop lets it go on.
    host.onYield = [&] {
        if (host.yields == 3) QFile(go).open(QIODevice::WriteOnly);
    };
    QtProcessRunner runner(host);

    EXPECT_TRUE(runner.runwait(helperProgram(), {report, go, "first"}));

    EXPECT_EQ(reportLines(report), QStringList({"first", "done"}));
    EXPECT_GE(host.yields, 3);
    EXPECT_TRUE(host.messages.empty());
}

TEST(RunWait, AProgramThatEndsWithAFailureStatusStillCountsAsRun) {
    test::RecordingHost host;
    QtProcessRunner runner(host);
    EXPECT_TRUE(runner.runwait(helperProgram(), {}));  // too few arguments: exit status 2
    EXPECT_TRUE(host.messages.empty());
}

TEST(RunWait, AProgramThatCannotStartGivesTheWarningOnceAndFalseAtOnce) {
    QTemporaryDir dir;
    QFile notExecutable(dir.filePath("plain.txt"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.write("not a program");
    notExecutable.close();
    notExecutable.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QStringList programs = {dir.filePath("Iview/i_view32.exe"), dir.path(), notExecutable.fileName()};
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        test::RecordingHost host;
        QtProcessRunner runner(host);

        EXPECT_FALSE(runner.runwait(program, {"/convert=x.bmp"}));

        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "Starten der Anwendung ist fehlgeschlagen!");
        EXPECT_EQ(host.messages[0].title, "TileScenery");
        EXPECT_EQ(host.messages[0].icon, MessageIcon::warning);
        EXPECT_EQ(host.yields, 0);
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
    const QStringList arguments = {"a b", "it's",  "\"quoted\"", "$(touch pwned3)", "; touch pwned4",    "&",
                                   "|",   "*.bmp", "",           "back\\",          "/ini=" + programDir};
    test::RecordingHost host;
    QtProcessRunner runner(host);

    EXPECT_TRUE(runner.runwait(helper, QStringList{report, "-"} + arguments));

    EXPECT_EQ(reportLines(report), arguments + QStringList{"done"});
    EXPECT_TRUE(host.messages.empty());
    for (const char* name : {"pwned", "pwned2", "pwned3", "pwned4"}) {
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(name))) << name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name;
    }
}

TEST(ConverterCommands, CarryTheArgumentsOfTheConverterCommandLines) {
    const Paths paths("/Tool");
    const auto native = [](const char* path) { return QDir::toNativeSeparators(QString::fromLatin1(path)); };
    const QString bitmap = native("/Tool/temp/15_000007.bmp");

    const ProgramCall enlarge = enlargeCommand(paths, "15_000007.bmp");
    EXPECT_EQ(enlarge.program, native("/Tool/Iview/i_view32.exe"));
    EXPECT_EQ(enlarge.arguments, QStringList({bitmap, "/ini=" + native("/Tool/Iview"), "/resize=(200p,200p)",
                                              "/resample", "/convert=" + bitmap}));

    const ProgramCall adjust = adjustCommand(paths, "15_000007.bmp");
    EXPECT_EQ(adjust.program, native("/Tool/Iview/i_view32.exe"));
    EXPECT_EQ(adjust.arguments, QStringList({bitmap, "/ini=" + native("/Tool/Iview"), "/bright=-5", "/sharpen=10",
                                             "/convert=" + bitmap}));
}

TEST(ConverterCommands, RunTheRealConverterInAProgramDirectoryWithABlank) {
    QTemporaryDir dir;
    const QString basedir = dir.filePath("My Tool");
    QDir().mkpath(basedir + "/Iview");
    QDir().mkpath(basedir + "/temp");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CONVERTER_PROGRAM), basedir + "/Iview/i_view32.exe"));
    const Paths paths(basedir);
    QImage block(64, 64, QImage::Format_RGB888);
    block.fill(QColor(100, 150, 200));
    ASSERT_TRUE(block.save(paths.tempFile("15_000000.bmp"), "BMP"));
    test::RecordingHost host;
    QtProcessRunner runner(host);

    const ProgramCall enlarge = enlargeCommand(paths, "15_000000.bmp");
    ASSERT_TRUE(runner.runwait(enlarge.program, enlarge.arguments));
    EXPECT_EQ(QImage(paths.tempFile("15_000000.bmp")).size(), QSize(128, 128));

    const ProgramCall adjust = adjustCommand(paths, "15_000000.bmp");
    ASSERT_TRUE(runner.runwait(adjust.program, adjust.arguments));
    const QImage adjusted(paths.tempFile("15_000000.bmp"));
    EXPECT_EQ(adjusted.size(), QSize(128, 128));
    EXPECT_EQ(adjusted.pixelColor(64, 64), QColor(95, 145, 195));  // a flat picture: brightness only
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace ts
