/*
 * Checks the two converter command lines built by enlargeCommand and adjustCommand, then drives
 * runconverter with the converter program that CONVERTER_PROGRAM names. First it rewrites a real
 * bitmap under a directory whose name has a blank. Then it turns a converter that is missing, or
 * that fails on its input, into a BuildFailure whose cause names the step and the file. Each run
 * copies the converter into a temporary tool directory laid out as Paths expects, with Iview and
 * temp below it.
 */
#include "core/scenery/converter_commands.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "core/platform/process_run.h"
#include "core/scenery/build_failure.h"
#include "qt_print.h"
#include "recording_host.h"

namespace ts {
namespace {

// Both commands name the same bitmap as input and as the /convert target, so the converter
// rewrites the file in place. The /ini argument points the converter at the Iview directory.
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

// The blank in "My Tool" puts a space into the program path and every file argument, so the
// arguments must reach the converter intact.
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
    // The runner calls host.yield while it waits on the process. An empty host.messages at the end
    // shows the whole run posted nothing.
    QtProcessRunner runner([&] { host.yield(); });

    const QString bitmap = paths.tempFile("15_000000.bmp");
    // /resize=(200p,200p) doubles the 64 x 64 picture to 128 x 128.
    runconverter(runner, enlargeCommand(paths, "15_000000.bmp"), "enlarge", bitmap, 128);
    EXPECT_EQ(QImage(bitmap).size(), QSize(128, 128));

    runconverter(runner, adjustCommand(paths, "15_000000.bmp"), "adjust", bitmap, 128);
    const QImage adjusted(paths.tempFile("15_000000.bmp"));
    EXPECT_EQ(adjusted.size(), QSize(128, 128));
    // /bright=-5 takes 5 from each channel: 100, 150, 200 become 95, 145, 195. Sharpening leaves a
    // uniform area unchanged.
    EXPECT_EQ(adjusted.pixelColor(64, 64), QColor(95, 145, 195));  // a flat picture: brightness only
    EXPECT_TRUE(host.messages.empty());
}

TEST(ConverterCommands, AConverterThatCannotStartOrFailsIsABuildFailureWithItsCause) {
    QTemporaryDir dir;
    // Only the temp directory is created, so the converter path does not exist and the start
    // itself fails.
    const Paths paths(dir.filePath("Tool"));  // no converter there
    QDir().mkpath(paths.tempDir());
    QtProcessRunner runner([] {});
    const QString bitmap = paths.tempFile("15_000000.bmp");
    try {
        runconverter(runner, enlargeCommand(paths, "15_000000.bmp"), "enlarge", bitmap, 128);
        ADD_FAILURE() << "a converter that is not there ran";
    } catch (const BuildFailure& failure) {
        EXPECT_TRUE(failure.cause.startsWith("Starten der Anwendung ist fehlgeschlagen! " + paths.converter() + ": "))
            << qPrintable(failure.cause);
        // The cause must be longer than the start-failure text, the program path and a separator,
        // so the runner's reason follows.
        EXPECT_GT(failure.cause.size(), (converterStartFailedText + paths.converter()).size() + 3);  // a cause
    }

    // The real converter on a file that is no bitmap: its own failure status counts.
    QDir().mkpath(paths.converterDir());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CONVERTER_PROGRAM), paths.converter()));
    QFile junk(bitmap);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no bitmap");
    junk.close();
    // Here the converter starts but rejects the file. Its failure status alone must make
    // runconverter throw.
    try {
        runconverter(runner, adjustCommand(paths, "15_000000.bmp"), "adjust", bitmap, 128);
        ADD_FAILURE() << "a failed adjust counted";
    } catch (const BuildFailure& failure) {
        EXPECT_TRUE(failure.cause.startsWith("The converter could not adjust the bitmap " + bitmap + ": "))
            << qPrintable(failure.cause);
    }
}

}  // namespace
}  // namespace ts
