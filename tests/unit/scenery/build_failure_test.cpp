#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "build_setup.h"
#include "core/scenery/build_run.h"
#include "core/shell/commands.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

struct FailureCase {
    const char* what;
    std::function<void(BuildSetup&)> arrange;
    QString named;  // the file the message names, relative to the program directory
};

TEST(BuildFailures, BreakMessageNamesTheRealCause) {
    const FailureCase cases[] = {
        {"a file where temp belongs",
         [](BuildSetup& b) {
             QDir(b.dir.file("temp")).removeRecursively();
             b.putFile("temp");
         },
         "temp"},
        // A missing shipped file is named before anything is written.
        {"no white tile", [](BuildSetup& b) { QFile::remove(b.dir.file("source/weisz.jpg")); }, "source/weisz.jpg"},
        {"no general mask", [](BuildSetup& b) { QFile::remove(b.dir.file("source/maske.tif")); }, "source/maske.tif"},
        {"no globe", [](BuildSetup& b) { QFile::remove(b.dir.file("source/globus.jpg")); }, "source/globus.jpg"},
        // The converter's steps count: one that cannot start, fails or leaves the wrong size ends
        // the run before the block's control file and batch lines.
        {"no converter", [](BuildSetup& b) { b.runner.starts = false; }, "Iview/i_view32.exe"},
        {"a converter that fails", [](BuildSetup& b) { b.runner.exitCode = 3; }, "temp/15_000000.bmp"},
        {"a converter that leaves the size",
         [](BuildSetup& b) {
             b.runner.onCall = [&b](const ProgramCall&) {
                 test::writeBitmapHeader(b.dir.file("temp/15_000000.bmp"), 2048, 2048);
             };
         },
         "temp/15_000000.bmp"},
        {"a directory where the batch file belongs",
         [](BuildSetup& b) {
             QFile::remove(b.dir.file("Demo.bat"));
             QDir(b.dir.path()).mkdir("Demo.bat");
         },
         "Demo.bat"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSetup b;
        b.setArea(17872, 11360, 1, 1);
        b.putFile("Demo.bat", "cd temp\r\nREM an earlier build\r\n");
        c.arrange(b);
        // A progress line is closed before the message comes.
        size_t messagesWhenEnded = 99;
        BlockProgress progress{{}, [&] { messagesWhenEnded = b.host.messages.size(); }};
        EXPECT_FALSE(buildCommand(b.state, b.host, b.runner, progress));
        EXPECT_EQ(messagesWhenEnded, 0u);

        ASSERT_EQ(b.host.messages.size(), 1u);
        const auto& message = b.host.messages[0];
        EXPECT_EQ(message.title, "Break");
        const QStringList text = message.text.split('\n');
        ASSERT_EQ(text.size(), 2) << qPrintable(message.text);
        EXPECT_EQ(text[0], "Not enough memory");
        EXPECT_TRUE(text[1].contains(QDir::toNativeSeparators(b.dir.file(c.named)))) << qPrintable(text[1]);
        EXPECT_GT(text[1].lastIndexOf(": "), text[1].indexOf(c.named))
            << "no reason after the file: " << qPrintable(text[1]);

        // Nothing after the failing step: no exclusion file, no beep, commands stay disabled,
        // the corner fields stay enabled. The batch file is written whole or not at all: the
        // earlier one stays as it was.
        EXPECT_FALSE(b.exists("Demo_Exc.kml"));
        EXPECT_TRUE(b.host.beeps.empty());
        for (Command command : {Command::google, Command::Createbmp, Command::deleteTemp, Command::download}) {
            EXPECT_FALSE(b.host.enabled(command));
        }
        EXPECT_TRUE(b.host.enabled(Field::Text1));
        if (QFileInfo(b.dir.file("Demo.bat")).isFile()) {
            EXPECT_EQ(b.dir.read("Demo.bat"), "cd temp\r\nREM an earlier build\r\n");
        }
        EXPECT_FALSE(b.exists("Demo.bat.part"));
    }
}

TEST(BuildFailures, AStopEndsTheRunAfterTheBlockInWork) {
    BuildSetup b;
    b.setArea(17872, 11360, 3, 1);
    b.putFile("Demo.bat", "cd temp\r\nREM an earlier build\r\n");
    BlockProgress progress;
    int asked = 0;
    progress.stopRequested = [&asked] { return ++asked == 2; };
    EXPECT_FALSE(buildCommand(b.state, b.host, b.runner, progress));
    EXPECT_EQ(test::converterSteps(b.runner.calls).size(), 4);  // two blocks enlarged and adjusted
    ASSERT_EQ(b.host.messages.size(), 1u);
    EXPECT_EQ(b.host.messages[0].text, "Build stopped after block 2 of 3: no new " +
                                           QDir::toNativeSeparators(b.dir.file("Demo.bat")) +
                                           " was written; build again for a whole one");
    EXPECT_EQ(b.host.messages[0].title, "Break");
    EXPECT_FALSE(b.exists("Demo_Exc.kml"));
    EXPECT_FALSE(b.exists("BGLCache.txt"));  // the record tells only of completed runs
    EXPECT_EQ(b.dir.read("Demo.bat"), "cd temp\r\nREM an earlier build\r\n");
    EXPECT_FALSE(b.exists("Demo.bat.part"));
}

TEST(BuildFailures, EachConverterFailureSaysWhatAndLeavesNoControlFile) {
    struct Case {
        const char* what;
        std::function<void(BuildSetup&)> arrange;
        QString starts;  // how the second line of the message starts
        QString ends;    // and how it ends
        size_t calls;    // converter calls until the failure
    };
    const Case cases[] = {
        {"cannot start", [](BuildSetup& b) { b.runner.starts = false; }, "Starten der Anwendung ist fehlgeschlagen! ",
         "i_view32.exe: No such file or directory", 1},
        {"status 3", [](BuildSetup& b) { b.runner.exitCode = 3; }, "The converter could not enlarge the bitmap ",
         "i_view32.exe ended with status 3", 1},
        {"adjust shrinks",
         [](BuildSetup& b) {
             b.runner.onCall = [&b](const ProgramCall& call) {
                 if (call.arguments.contains("/bright=-5")) {
                     test::writeBitmapHeader(b.dir.file("temp/15_000000.bmp"), 2048, 2048);
                 }
             };
         },
         "The converter could not adjust the bitmap ", "it left 2048 x 2048 pixels, not 4096 x 4096", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSetup b;
        b.setArea(17872, 11360, 1, 1);
        b.putFile("temp/15_000000.inf", "from an earlier build");
        c.arrange(b);
        EXPECT_FALSE(buildCommand(b.state, b.host, b.runner));
        EXPECT_EQ(b.runner.calls.size(), c.calls);
        ASSERT_EQ(b.host.messages.size(), 1u);
        const QString cause = b.host.messages[0].text.section('\n', 1);
        EXPECT_TRUE(cause.startsWith(c.starts)) << qPrintable(cause);
        EXPECT_TRUE(cause.endsWith(c.ends)) << qPrintable(cause);
        EXPECT_FALSE(b.exists("temp/15_000000.inf"));  // neither the earlier nor a new one
        EXPECT_FALSE(b.exists("Demo.bat"));            // a failed run writes no batch file
        EXPECT_FALSE(b.exists("Demo_Exc.kml"));
    }
}

}  // namespace
}  // namespace ts
