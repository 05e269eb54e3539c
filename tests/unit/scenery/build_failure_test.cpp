#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "build_setup.h"
#include "core/scenery/build_run.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

struct FailureCase {
    const char* what;
    std::function<void(BuildSetup&)> arrange;
    QString named;   // the file the message names, relative to the program directory
    int batchLines;  // lines of the batch file left behind (-1: none)
};

TEST(BuildFailures, BreakMessageNamesTheRealCause) {
    const FailureCase cases[] = {
        {"no temp directory", [](BuildSetup& b) { QDir(b.dir.file("temp")).removeRecursively(); }, "temp/15_000000.bmp",
         3},
        {"no white tile", [](BuildSetup& b) { QFile::remove(b.dir.file("source/weisz.jpg")); }, "source/weisz.jpg", 3},
        {"no general mask", [](BuildSetup& b) { QFile::remove(b.dir.file("source/maske.tif")); }, "source/maske.tif",
         5},
        {"a directory where the batch file belongs", [](BuildSetup& b) { QDir(b.dir.path()).mkdir("Demo.bat"); },
         "Demo.bat", -1},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSetup b;
        b.setArea(17872, 11360, 1, 1);
        c.arrange(b);
        // A progress line is closed before the message comes.
        size_t messagesWhenEnded = 99;
        BlockProgress progress{{}, [&] { messagesWhenEnded = b.host.messages.size(); }};
        EXPECT_FALSE(buildrun(b.state, b.host, b.runner, progress));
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
        // the corner fields stay enabled, the batch file as far as it was written.
        EXPECT_FALSE(b.exists("Demo_Exc.kml"));
        EXPECT_TRUE(b.host.beeps.empty());
        for (Command command : {Command::google, Command::Createbmp, Command::deleteTemp, Command::download}) {
            EXPECT_FALSE(b.host.enabled(command));
        }
        EXPECT_TRUE(b.host.enabled(Field::Text1));
        if (c.batchLines >= 0) {
            EXPECT_EQ(b.lines("Demo.bat").size(), c.batchLines);
        }
    }
}

TEST(BuildFailures, ConverterThatCannotStartIsAWarningPerRunAndTheRunGoesOn) {
    BuildSetup b;
    b.runner.starts = false;
    b.setArea(17872, 11360, 1, 1);
    EXPECT_TRUE(buildrun(b.state, b.host, b.runner));
    EXPECT_EQ(b.runner.calls.size(), 2u);
    ASSERT_EQ(b.host.messages.size(), 2u);
    for (const auto& message : b.host.messages) {
        EXPECT_EQ(message.text, "Starten der Anwendung ist fehlgeschlagen!");
        EXPECT_EQ(message.title, "TileScenery");
        EXPECT_EQ(message.icon, MessageIcon::warning);
    }
    // The control file is completed, for the bitmap the converter should have doubled.
    const QStringList control = b.lines("temp/15_000000.inf");
    ASSERT_EQ(control.size(), 24);
    EXPECT_EQ(control[10], "Nrows = 4096");
    EXPECT_TRUE(b.exists("Demo_Exc.kml"));
}

}  // namespace
}  // namespace ts
