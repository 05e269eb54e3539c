/*
 * Checks the Windows build settings of maps.ini, the build form made from them, and how
 * wslWindowsDir picks a Windows directory. The first test runs startup on a SERVICE line plus the
 * row's lines, then buildform(state). That form uses a backslash separator only when a Windows
 * directory is set, and in that case names the batch and control files after the OEM and ANSI code
 * page numbers. The second test imitates WSL with a temporary root that holds the interop file,
 * and passes that root in place of the system's own.
 */
#include "core/shell/windows_build.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/shell/startup.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

TEST(WindowsBuild, MapsIniChoosesTheWindowsFormItsCodePagesAndTheCompileJobs) {
    const struct {
        const char* lines;
        const char* windowsdir;
        int oem;
        int ansi;
        int jobs;
        const char* error;
    } cases[] = {
        {"", "", 850, 1252, 1, ""},
        {"WINDOWS_DIR=C:\\Scenery\\TileScenery", "C:\\Scenery\\TileScenery", 850, 1252, 1, ""},
        // "/" for "\", closing separators dropped; keys in any case, blanks around "=".
        {"windows_dir = d:/Flight Sim/Tile Scenery/\nCOMPILE_JOBS = 4", "d:\\Flight Sim\\Tile Scenery", 850, 1252, 4,
         ""},
        // A folder named like a keyword stays a folder: no border, no mask mode.
        {"WINDOWS_DIR=C:\\BORDER MASK 1", "C:\\BORDER MASK 1", 850, 1252, 1, ""},
        {"CODE_PAGES=437,1250\nCOMPILE_JOBS=32", "", 437, 1250, 32, ""},
        {"WINDOWS_DIR=/mnt/c/Scenery", "", 850, 1252, 1,
         "WINDOWS_DIR: \"/mnt/c/Scenery\" is no Windows directory such as C:\\Scenery\\TileScenery"},
        {"WINDOWS_DIR=C:\\Scenery\\..\\Windows", "", 850, 1252, 1,
         "WINDOWS_DIR: \"C:\\Scenery\\..\\Windows\" is no Windows directory such as C:\\Scenery\\TileScenery"},
        {"CODE_PAGES=850", "", 850, 1252, 1,
         "CODE_PAGES takes two code page numbers OEM,ANSI such as 850,1252, not \"850\""},
        {"CODE_PAGES=850,4711", "", 850, 1252, 1,
         "CODE_PAGES names the code page 4711, which this system cannot write"},
        {"COMPILE_JOBS=0", "", 850, 1252, 1, "COMPILE_JOBS takes a whole number 1..32, not \"0\""},
        {"COMPILE_JOBS=33", "", 850, 1252, 1, "COMPILE_JOBS takes a whole number 1..32, not \"33\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        test::ProgramDir dir(QStringLiteral("SERVICE=google.com VERSION=v\n") + QString::fromUtf8(c.lines));
        JobState state;
        const Startup start = startup(state, dir.path());
        // Everything after the first ": " of the error, which is empty when startup reports none.
        EXPECT_EQ(start.error.section(": ", 1, -1), QString::fromUtf8(c.error));
        // Rows that expect an error check only the message.
        if (*c.error) continue;
        EXPECT_EQ(state.windowsdir, QString::fromUtf8(c.windowsdir));
        EXPECT_EQ(state.oemcodepage, c.oem);
        EXPECT_EQ(state.ansicodepage, c.ansi);
        EXPECT_EQ(state.compilejobs, c.jobs);
        // Every accepted row leaves the border at 0 and the mask off.
        EXPECT_EQ(state.border, 0);
        EXPECT_FALSE(start.window.maskmodus);

        const BuildForm form = buildform(state);
        EXPECT_EQ(form.compileJobs, c.jobs);
        EXPECT_EQ(form.writtenDir, state.windowsdir);
        // Without a Windows directory the form uses the separator of the system the tests run on.
        EXPECT_EQ(form.separator, *c.windowsdir ? QLatin1Char('\\') : nativeSeparator());
        if (*c.windowsdir) {
            // Only rows with a WINDOWS_DIR reach this check, and they all keep the default pages,
            // so the names are 850 and 1252. The 437,1250 row has no directory and is not checked
            // here.
            EXPECT_EQ(form.batch.name, QString::number(c.oem));
            EXPECT_EQ(form.control.name, QString::number(c.ansi));
        }
    }
}

// Under WSL a program directory on a Windows drive gets its Windows name; one elsewhere keeps this
// system's form and is told how to compile on Windows; a directory given stays.
TEST(WindowsBuild, UnderWslADirectoryOnAWindowsDriveIsWrittenForWindows) {
    QTemporaryDir wsl;
    // An empty file at sys/fs/binfmt_misc/WSLInterop under this root is what marks WSL for
    // wslWindowsDir. The plain root lacks it.
    QDir().mkpath(wsl.filePath("sys/fs/binfmt_misc"));
    QFile(wsl.filePath("sys/fs/binfmt_misc/WSLInterop")).open(QIODevice::WriteOnly);
    QTemporaryDir plain;
    const struct {
        const char* basedir;
        const char* given;
        bool underWsl;
        const char* windowsdir;
        const char* notice;  // the start of what the user is told
    } cases[] = {
        {"/mnt/c/Scenery/TileScenery", "", true, "C:\\Scenery\\TileScenery",
         "WSL: the batch and control files are written for Windows, in C:\\Scenery\\TileScenery"},
        {"/home/pilot/TileScenery", "", true, "",
         "WSL: the program directory /home/pilot/TileScenery lies outside /mnt/<drive>/, so its batch file is "
         "written for this system. To compile on Windows, put the program directory on a Windows drive"},
        {"/home/pilot/TileScenery", "E:\\Scenery", true, "E:\\Scenery", ""},
        {"/mnt/c/Scenery/TileScenery", "E:\\Scenery", true, "E:\\Scenery", ""},
        {"/mnt/c/Scenery/TileScenery", "", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.basedir);
        JobState state;
        state.basedir = QString::fromUtf8(c.basedir);
        state.windowsdir = QString::fromUtf8(c.given);
        // The second argument is the root under which the WSL marker is looked for.
        const QString notice = wslWindowsDir(state, c.underWsl ? wsl.path() : plain.path());
        EXPECT_EQ(state.windowsdir, QString::fromUtf8(c.windowsdir));
        // Only the start of the notice is compared. A row with no notice expects an empty string,
        // and the row for a directory outside /mnt/<drive>/ must also mention WINDOWS_DIR.
        EXPECT_EQ(notice.left(qstrlen(c.notice)), QString::fromUtf8(c.notice)) << qPrintable(notice);
        EXPECT_EQ(notice.isEmpty(), !*c.notice);
        if (QString::fromUtf8(c.notice).contains("outside")) {
            EXPECT_TRUE(notice.contains("WINDOWS_DIR")) << qPrintable(notice);
        }
    }
}

}  // namespace
}  // namespace ts
