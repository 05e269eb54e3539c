#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "build_setup.h"
#include "cli_run.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

// A build from corners takes its name from --name, under the import's rule for names.
TEST(CliBuild, NeedsASceneryNameFromAFileOrName) {
    const QStringList corners{"--corners", "16.35,48.22,16.36,48.21"};
    const struct {
        QStringList name;
        const char* says;  // empty: built
    } cases[] = {
        {{}, "needs a scenery name: give the area as a KML file, or --name NAME"},
        {{"--name", "München"}, "--name: Sceneryname contain invalid letters\n\"ü\" in \"München\""},
        {{"--name", "CON"}, "--name: Sceneryname contain invalid letters"},
        {{"--name="}, "--name needs a value"},
        {{"--name", "Corner"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.join(' ').toStdString());
        BuildSetup b;
        const test::ProgramRun run = test::runCli(b.dir, corners + c.name + QStringList{"build"});
        if (*c.says != 0) {
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << qPrintable(run.err);
            EXPECT_TRUE(QDir(b.dir.path()).entryList({"*.bat"}).isEmpty());
        } else {
            EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
            EXPECT_TRUE(b.exists("Corner.bat"));
            EXPECT_TRUE(b.exists("Corner_Exc.kml"));
        }
    }
}

TEST(CliBuild, BuildsWhatTheCacheHoldsOrSaysWhyNot) {
    BuildSetup b;
    b.setArea(17872, 11360, 2, 1);
    const auto& t = b.host.texts;
    const QString west = t.at(Field::Text1), north = t.at(Field::Text2);
    const QString east = t.at(Field::Text3), south = t.at(Field::Text4);
    b.putFile("Demo.kml", ("<kml><Document><Placemark><LineString><coordinates>" + west + "," + north + ",0 " + east +
                           "," + south + ",0</coordinates></LineString></Placemark></Document></kml>")
                              .toUtf8());
    b.putTile(15, 17872, 11360);
    const QStringList arguments{"--normal-quality", "--no-mask", "--border", "0", b.dir.file("Demo.kml"), "build"};

    // temp/ is made by the build itself.
    QDir(b.dir.file("temp")).removeRecursively();
    test::ProgramRun run = test::runCli(b.dir, arguments);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(b.lines("Demo.bat"), test::fixture("two_blocks.bat", b.dir.path()));
    EXPECT_EQ(QImage(b.dir.file("temp/15_000001.bmp")).size(), QSize(4096, 4096));  // the real converter ran
    EXPECT_FALSE(run.err.contains("blocks")) << "a progress bar off a terminal";
    // What it wrote, and the white tiles with their blocks.
    const QString native = QDir::toNativeSeparators(b.dir.path());
    EXPECT_EQ(run.out, QStringLiteral("127 of 128 tiles were not in the tile cache and are painted white (in "
                                      "15_000000.bmp, 15_000001.bmp): download them, then build again\n"
                                      "Blocks: 2 to compile (0 of them again), 0 taken from BGLCache as compiled "
                                      "before\n"
                                      "Written: %1/Demo.bat, %1/Demo_Exc.kml, the bitmaps and control files in temp, "
                                      "the scenery folder %1/Demo/Scenery/\n")
                           .arg(native));

    QDir(b.dir.file("temp")).removeRecursively();
    b.putFile("temp", "a file where the directory belongs");
    run = test::runCli(b.dir, arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("tilescenery-cli: Break: Not enough memory\n")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(b.dir.file("temp")))) << qPrintable(run.err);
}

// A converter stand-in that tells its process id, waits until the test lets it go (the file
// Iview/go), then runs the real converter.
void waitingConverter(BuildSetup& b) {
    ASSERT_TRUE(QFile::rename(b.dir.file("Iview/i_view32.exe"), b.dir.file("Iview/real.exe")));
    b.putFile("Iview/i_view32.exe",
              "#!/bin/sh\n"
              "here=\"$(dirname \"$0\")\"\n"
              "echo $$ > \"$here/pid.txt\"\n"
              "while [ ! -e \"$here/go\" ]; do sleep 0.05; done\n"
              "\"$here/real.exe\" \"$@\"\n");
    QFile::setPermissions(b.dir.file("Iview/i_view32.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The converter's process id once it runs; 0 when it has not started within ten seconds.
qint64 converterPid(const BuildSetup& b) {
    for (int i = 0; i < 200; ++i) {
        const QByteArray pid = b.dir.read("Iview/pid.txt").trimmed();
        if (!pid.isEmpty()) return pid.toLongLong();
        QThread::msleep(50);
    }
    return 0;
}

bool processRuns(qint64 pid) {
    // A process that ended but was not yet reaped by its parent counts as ended.
    const QByteArray stat = [&] {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return !stat.isEmpty() && !stat.contains(") Z ");
}

TEST(CliBuild, CtrlCStopsAfterTheBlockInWorkAndTheConverterEndsWithTheProgram) {
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "signals and /proc as on Linux";
#endif
    BuildSetup b;
    b.setArea(17872, 11360, 2, 1);
    waitingConverter(b);
    const auto& t = b.host.texts;
    b.putFile("Demo.kml", ("<kml><coordinates>" + t.at(Field::Text1) + "," + t.at(Field::Text2) + ",0 " +
                           t.at(Field::Text3) + "," + t.at(Field::Text4) + ",0</coordinates></kml>")
                              .toUtf8());

    // Ctrl-C while the converter works on the first block, sent to the program's process group as
    // a terminal sends it: the converter, in its own group, is not hit; the build ends after that
    // block.
    QProcess cli;
    cli.setChildProcessModifier([] { setpgid(0, 0); });
    test::startCli(cli, b.dir, {b.dir.file("Demo.kml"), "build"});
    const qint64 converter = converterPid(b);
    ASSERT_NE(converter, 0);
    ::kill(-static_cast<pid_t>(cli.processId()), SIGINT);
    QThread::msleep(300);
    EXPECT_TRUE(processRuns(converter)) << "the interrupt reached the converter";
    b.putFile("Iview/go");
    const test::ProgramRun stopped = test::finishRun(cli, 60000);
    EXPECT_EQ(stopped.exitCode, 1) << qPrintable(stopped.err);
    EXPECT_TRUE(stopped.err.contains("tilescenery-cli: Break: Build stopped after block 1 of 2: no new " +
                                     QDir::toNativeSeparators(b.dir.file("Demo.bat")) + " was written"))
        << qPrintable(stopped.err);
    EXPECT_FALSE(b.exists("Demo_Exc.kml"));

    // Killed outright while the converter runs: the converter ends with it.
    QFile::remove(b.dir.file("Iview/pid.txt"));
    QFile::remove(b.dir.file("Iview/go"));
    test::startCli(cli, b.dir, {b.dir.file("Demo.kml"), "build"});
    const qint64 orphan = converterPid(b);
    ASSERT_NE(orphan, 0);
    cli.kill();
    cli.waitForFinished();
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = !processRuns(orphan);
        if (!ended) QThread::msleep(50);
    }
    EXPECT_TRUE(ended) << "the converter outlived the killed program";
    if (!ended) ::kill(static_cast<pid_t>(orphan), SIGKILL);
}

}  // namespace
}  // namespace ts
