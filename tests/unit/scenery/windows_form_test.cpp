// Builds in the form a Windows build writes, made here: "\" separators, the batch file in OEM 850
// and the control files in ANSI 1252, every path one name in a scratch directory.
#include <gtest/gtest.h>

#include "build_setup.h"
#include "core/scenery/build_run.h"
#include "core/scenery/code_page.h"
#include "core/shell/commands.h"
#include "qt_print.h"
#include "windows_code_pages.h"
#include "windows_program_dir.h"

namespace ts {
namespace {

using test::BuildSetup;
using test::WindowsProgramDir;

TEST(WindowsForm, TheWorkedExamplesAreWrittenByteForByte) {
    const struct {
        int width;
        int border;
        const char* fixture;
        const char* control;  // a control file and a line it must hold
        const char* line;
    } cases[] = {
        {2, 0, "two_blocks.bat", "temp\\15_000001.inf", "DestDir = \"C:\\Tool\\BGLCache\"\r\n"},
        {1, 1, "border1.bat", "temp\\13_000033.inf", "SourceDir = \"C:\\Tool\\source\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        BuildSetup b;
        WindowsProgramDir windows;
        b.state.basedir = windows.basedir();
        b.state.border = c.border;
        b.setArea(17872, 11360, c.width, 1);
        ASSERT_TRUE(buildCommand(b.state, b.host, b.runner, {}, test::windowsForm()));
        ASSERT_TRUE(b.host.messages.empty()) << qPrintable(b.host.messages[0].text);

        EXPECT_EQ(windows.read("Demo.bat"), test::windowsFixture(c.fixture));
        EXPECT_TRUE(windows.read(c.control).contains(c.line));
        EXPECT_FALSE(windows.exists("Demo.bat.part"));
        EXPECT_TRUE(windows.exists("Demo\\Scenery\\"));
        EXPECT_EQ(b.runner.calls.at(0).program, "C:\\Tool\\Iview\\i_view32.exe");
    }
}

// A path the batch file's or the control files' code page cannot hold is refused before anything
// is written: a best-fit path in a control file ("Yildiz" for "Yıldız") would have the compiler
// write elsewhere, and the older batch file stays as it was.
TEST(WindowsForm, APathACodePageCannotHoldIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* basedir;
        const char* scenename;
        const char* refusal;
    } cases[] = {
        // 850 holds the dotless i, 1252 does not.
        {"C:\\Users\\Yıldız\\Tool", "Demo",
         "The control files' code page (1252) cannot hold the path C:\\Users\\Yıldız\\Tool\\BGLCache"},
        // 1252 holds these letters, 850 does not.
        {"C:\\Users\\Šimon\\Tool", "Demo",
         "The batch file's code page (850) cannot hold the path C:\\Users\\Šimon\\Tool\\Demo\\Scenery\\"},
        {"C:\\Tool", "Œuvre", "The batch file's code page (850) cannot hold the path C:\\Tool\\Œuvre\\Scenery\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.basedir);
        BuildSetup b;
        WindowsProgramDir windows(QString::fromUtf8(c.basedir));
        b.state.basedir = windows.basedir();
        b.state.scenename = QString::fromUtf8(c.scenename);
        b.setArea(17872, 11360, 1, 1);
        const QString batch = b.state.scenename + ".bat";
        windows.write(batch, "cd temp\r\nREM an earlier build\r\n");
        const QStringList before = windows.names();

        EXPECT_FALSE(buildCommand(b.state, b.host, b.runner, {}, test::windowsForm()));
        ASSERT_EQ(b.host.messages.size(), 1u);
        EXPECT_EQ(b.host.messages[0].title, "Break");
        EXPECT_EQ(b.host.messages[0].text.section('\n', 1), QString::fromUtf8(c.refusal));
        EXPECT_EQ(windows.names(), before);
        EXPECT_EQ(windows.read(batch), "cd temp\r\nREM an earlier build\r\n");
        EXPECT_TRUE(b.runner.calls.empty());
    }
}

// A build here for a Windows program directory writes the batch, control and exclusion files a
// build in that directory on Windows writes, byte for byte, while its own files stay where it runs.
TEST(WindowsForm, ABuildForAWindowsDirectoryWritesTheWindowsBuildsFiles) {
    const struct {
        int width;
        int border;
        bool mask;
    } cases[] = {{2, 0, false}, {1, 1, false}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.border);
        const auto setUp = [&](BuildSetup& b) {
            b.state.border = c.border;
            b.setArea(17872, 11360, c.width, 1);
            b.host.maskChecked = c.mask;
        };
        BuildSetup w;
        WindowsProgramDir windows;
        w.state.basedir = windows.basedir();
        setUp(w);
        ASSERT_TRUE(buildCommand(w.state, w.host, w.runner, {}, test::windowsForm()));

        BuildSetup here;
        setUp(here);
        const BuildForm form = windowsBuildForm(QStringLiteral("C:\\Tool"), test::oem850(), test::ansi1252());
        ASSERT_TRUE(buildCommand(here.state, here.host, here.runner, {}, form));
        ASSERT_TRUE(here.host.messages.empty()) << qPrintable(here.host.messages[0].text);

        EXPECT_EQ(here.dir.read("Demo.bat"), windows.read("Demo.bat"));
        EXPECT_EQ(here.dir.read("Demo_Exc.kml"), windows.read("Demo_Exc.kml"));
        int controls = 0;
        for (const QString& name : windows.names()) {
            const QString prefix = windows.path("temp\\");
            if (!name.startsWith(prefix) || !name.endsWith(".inf")) continue;
            ++controls;
            EXPECT_EQ(here.dir.read("temp/" + name.mid(prefix.size())), windows.read(name.mid(8))) << qPrintable(name);
        }
        EXPECT_GT(controls, 0);
        // The converter works on this system's files.
        EXPECT_EQ(here.runner.calls.at(0).arguments.at(0), here.dir.file("temp/15_000000.bmp"));
    }
}

// The core's own code pages 850 and 1252 (the system's conversion, strict) agree with the tables
// of a Western European Windows, character for character.
TEST(WindowsForm, NumberedCodePagesHoldWhatWindowsHolds) {
    const struct {
        int number;
        CodePage windows;
    } pages[] = {{850, test::oem850()}, {1252, test::ansi1252()}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.number);
        const std::optional<CodePage> own = numberedCodePage(page.number);
        ASSERT_TRUE(own);
        for (char16_t c = 0x20; c < 0x3000; ++c) {
            if (c == 0x7f || (c >= 0x80 && c < 0xa0)) continue;  // controls, not in paths
            const QString text(QChar{c});
            ASSERT_EQ(own->encode(text), page.windows.encode(text)) << int(c);
        }
        EXPECT_EQ(own->encode(QStringLiteral("C:\\Tool\\Müller")),
                  page.windows.encode(QStringLiteral("C:\\Tool\\Müller")));
    }
    EXPECT_FALSE(numberedCodePage(0));
    EXPECT_FALSE(numberedCodePage(4711));
}

}  // namespace
}  // namespace ts
