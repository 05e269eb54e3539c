#include "core/scenery/converter_commands.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "core/platform/process_run.h"
#include "qt_print.h"
#include "recording_host.h"

namespace ts {
namespace {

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
    QtProcessRunner runner([&] { host.yield(); });

    runconverter(runner, host, enlargeCommand(paths, "15_000000.bmp"));
    EXPECT_EQ(QImage(paths.tempFile("15_000000.bmp")).size(), QSize(128, 128));

    runconverter(runner, host, adjustCommand(paths, "15_000000.bmp"));
    const QImage adjusted(paths.tempFile("15_000000.bmp"));
    EXPECT_EQ(adjusted.size(), QSize(128, 128));
    EXPECT_EQ(adjusted.pixelColor(64, 64), QColor(95, 145, 195));  // a flat picture: brightness only
    EXPECT_TRUE(host.messages.empty());
}

TEST(ConverterCommands, AConverterThatCannotStartIsTheWarningOncePerRun) {
    QTemporaryDir dir;
    const Paths paths(dir.filePath("Tool"));  // no converter there
    test::RecordingHost host;
    QtProcessRunner runner([&] { host.yield(); });
    runconverter(runner, host, enlargeCommand(paths, "15_000000.bmp"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Starten der Anwendung ist fehlgeschlagen!");
    EXPECT_EQ(host.messages[0].title, "TileScenery");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::warning);
}

}  // namespace
}  // namespace ts
