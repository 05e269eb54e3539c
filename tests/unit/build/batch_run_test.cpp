/*
 * Runs generated batch files through the Python batch runner from the test support, then checks
 * their effects on a BuildSetup directory. The first test covers the line forms a build writes:
 * cd, DEL /q with a wildcard, REM, blank lines, copy and del. The second test covers the exit
 * statuses. A failing command gives 1 while later lines still run, and an unknown line gives 2 and
 * names the line on stderr.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "build_setup.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

struct RunResult {
    int status = -1;
    QString errors;
};

// Runs a batch file with the batch runner of tests/support, in the program directory.
RunResult runBatch(const QString& programDir, const QString& batchFile, const QStringList& options = {}) {
    QProcess process;
    process.start(QStringLiteral(TS_PYTHON),
                  QStringList{QStringLiteral(TS_BATCH_RUNNER)} + options + QStringList{programDir, batchFile});
    // A run still unfinished after 300000 ms returns status -1 and no error text.
    if (!process.waitForFinished(300000)) return {};
    // A crash also gives -1; stderr is decoded with the local 8-bit encoding.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Batch lines carry native separators, which are backslashes on Windows.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

TEST(BatchRunner, RunsTheLineFormsOfABuild) {
    BuildSetup b;
    b.putFile("BGLCache/15_1_2.bgl", "block");
    b.putFile("BGLCache/13B_3_4.bgl", "edge");
    b.putFile("Demo/Scenery/old.bgl", "old");
    const QString base = b.dir.path();
    // The scenery folder is emptied with a wildcard before blocks are copied in, and one cache
    // block is deleted after it is copied; del appears in both upper and lower case.
    const QStringList batch{
        "cd temp",
        "DEL /q \"" + native(base + "/Demo/Scenery/") + "*.*\"",
        "REM Zoom=15",
        "",
        "copy \"" + native(base + "/BGLCache/15_1_2.bgl") + "\" \"" + native(base + "/Demo/Scenery/15_1_2.bgl") + "\"",
        "copy \"" + native(base + "/BGLCache/13B_3_4.bgl") + "\" \"" + native(base + "/Demo/Scenery/13B_3_4.bgl") +
            "\"",
        "del \"" + native(base + "/BGLCache/13B_3_4.bgl") + "\"",
    };
    // Every line ends in CRLF, the last one included, as in a Windows batch file.
    b.putFile("Demo.bat", batch.join("\r\n").toUtf8() + "\r\n");

    const RunResult result = runBatch(base, b.dir.file("Demo.bat"));
    EXPECT_EQ(result.status, 0) << qPrintable(result.errors);
    EXPECT_FALSE(b.exists("Demo/Scenery/old.bgl"));
    EXPECT_EQ(b.dir.read("Demo/Scenery/15_1_2.bgl"), "block");
    EXPECT_EQ(b.dir.read("Demo/Scenery/13B_3_4.bgl"), "edge");
    // The del after the copy removes only the cache file, and the copied block stays in the
    // scenery.
    EXPECT_FALSE(b.exists("BGLCache/13B_3_4.bgl"));
}

TEST(BatchRunner, ReportsFailuresAndRefusesUnknownLines) {
    BuildSetup b;
    const QString base = b.dir.path();
    // A copy of a missing block fails but the next line still runs.
    b.putFile("BGLCache/15_1_2.bgl", "block");
    b.putFile("missing.bat", ("copy \"" + native(base + "/BGLCache/none.bgl") + "\" \"" +
                              native(base + "/Demo/none.bgl") + "\"\r\ncopy \"" +
                              native(base + "/BGLCache/15_1_2.bgl") + "\" \"" + native(base + "/copied.bgl") + "\"\r\n")
                                 .toUtf8());
    RunResult result = runBatch(base, b.dir.file("missing.bat"));
    // Status 1 marks the failed copy, yet the later copy still produced copied.bgl.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(b.exists("copied.bgl"));

    // Nothing after an unknown line runs.
    b.putFile("unknown.bat", "echo hello\r\ncopy \"" + native(base + "/BGLCache/15_1_2.bgl").toUtf8() + "\" \"" +
                                 native(base + "/second.bgl").toUtf8() + "\"\r\n");
    result = runBatch(base, b.dir.file("unknown.bat"));
    // Status 2 is given, and the refused line appears in stderr; the copy after it never ran.
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.errors.contains("echo hello")) << qPrintable(result.errors);
    EXPECT_FALSE(b.exists("second.bgl"));
}

}  // namespace
}  // namespace ts
