/*
 * Tests the line builders copyLine, deleteLine, clearLine and resampleLine, and BatchFile, which
 * writes a Windows batch file through a CodePage. Paths are quoted and their percent signs
 * doubled, so cmd takes them literally. A path the code page cannot encode throws BuildFailure
 * naming the path and the code page, and its line is not written. writeBlocks writes a fixed set
 * of blocks, and the compile-job tests compare the resulting files byte for byte, CRLF line ends
 * included.
 */
#include "core/scenery/batch_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/scenery/build_failure.h"
#include "qt_print.h"

namespace ts {
namespace {

// A code page of one byte per character that holds Latin-1 only, as cp850 holds no Greek.
std::optional<QByteArray> latin1Only(const QString& text) {
    // Any character above U+00FF makes the whole text unencodable, and std::nullopt is what
    // BatchFile takes as a refusal.
    for (QChar c : text) {
        if (c.unicode() > 0xff) return std::nullopt;
    }
    return text.toLatin1();
}

TEST(BatchLines, PercentSignsAreDoubledAndQuotedPathsKeepTheRest) {
    // Inside quotes only % needs doubling; &, ^, the parentheses and ! stay as they are in the
    // expected lines.
    const QString dir = QStringLiteral("C:\\Tools\\100% Sat & Co ^ (new)!");
    EXPECT_EQ(copyLine(dir + "\\BGLCache\\15_1_2.bgl", dir + "\\Demo\\Scenery\\15_1_2.bgl"),
              "copy \"C:\\Tools\\100%% Sat & Co ^ (new)!\\BGLCache\\15_1_2.bgl\" "
              "\"C:\\Tools\\100%% Sat & Co ^ (new)!\\Demo\\Scenery\\15_1_2.bgl\"");
    EXPECT_EQ(deleteLine("C:\\%PATH%\\x.bgl"), "del \"C:\\%%PATH%%\\x.bgl\"");
    // clearLine appends *.* to the given directory, which already ends in a backslash.
    EXPECT_EQ(clearLine("C:\\a%b\\Demo\\Scenery\\"), "DEL /q \"C:\\a%%b\\Demo\\Scenery\\*.*\"");
    EXPECT_EQ(resampleLine("15_000000.inf"), "resample 15_000000.inf");
}

TEST(BatchLines, APathTheCodePageCannotHoldIsRefusedByName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Demo.bat");
    // CodePage pairs the name quoted in refusal messages with the encoding function.
    BatchFile batch(path, CodePage{"Latin-1", latin1Only});
    batch.changeDirectory();
    // è is the byte 0xE8 in Latin-1, as the expected file contents show.
    batch.copy("C:\\Tool\\BGLCache\\a.bgl", "C:\\Tool\\Genève\\Scenery\\a.bgl");  // Latin-1 holds it
    try {
        batch.copy("C:\\Tool\\BGLCache\\a.bgl", "C:\\Tool\\Αθήνα\\Scenery\\a.bgl");
        ADD_FAILURE() << "no refusal";
    } catch (const BuildFailure& failure) {
        EXPECT_TRUE(failure.cause.contains("C:\\Tool\\Αθήνα\\Scenery\\a.bgl")) << qPrintable(failure.cause);
        EXPECT_TRUE(failure.cause.contains("code page (Latin-1)")) << qPrintable(failure.cause);
    }
    // The file holds the cd line and the first copy only; the refused copy left nothing in it.
    batch.close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "cd temp\r\ncopy \"C:\\Tool\\BGLCache\\a.bgl\" \"C:\\Tool\\Gen\xe8ve\\Scenery\\a.bgl\"\r\n");
}

// The lines of three block positions: a compiled block, one reused from the BGL cache and an
// edge-ring block (compiled, copied and deleted), or only the reused one.
QByteArray writeBlocks(const QString& dir, int jobs, bool compiled = true) {
    const QString path = dir + "/Demo.bat";
    BatchFile batch(path, CodePage{"Latin-1", latin1Only});
    // Called before any block, with the directory the helper batch files go into. With 2 jobs and
    // two compiled blocks, the two resample runs go to compile_job1.bat and compile_job2.bat in
    // turn.
    batch.compileInJobs(jobs, dir + "/");
    batch.changeDirectory();
    batch.clear("C:\\100% Tool\\Demo\\scenery\\");
    batch.section("REM Zoom=15");
    // With compiled false only the reused block is written, so there is no resample line at all.
    if (compiled) {
        batch.resample("15_000000.inf");
        batch.copy("C:\\100% Tool\\bglcache\\15_1_2.bgl", "C:\\100% Tool\\Demo\\Scenery\\15_1_2.bgl");
        batch.blank();
    }
    batch.copy("C:\\100% Tool\\bglcache\\15_3_2.bgl", "C:\\100% Tool\\Demo\\Scenery\\15_3_2.bgl");
    batch.blank();
    batch.section("REM Rand");
    if (compiled) {
        batch.resample("13_000002.inf");
        batch.copy("C:\\100% Tool\\bglcache\\13B_1_1.bgl", "C:\\100% Tool\\Demo\\Scenery\\13B_1_1.bgl");
        batch.remove("C:\\100% Tool\\bglcache\\13B_1_1.bgl");
        batch.blank();
    }
    batch.close();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// With compile jobs the compiler runs go into helper batch files, started at once and waited for;
// only then come the copies, and a block's copy waits for its compiled file.
TEST(BatchFile, CompileJobsRunTheCompilerInHelpersAndCopyOnlyWhatWasCompiled) {
    QTemporaryDir dir;
    // The main file removes stale .done directories, starts every helper in the background, and
    // checks about once a second until each .done exists, then removes them. Each compiled block's
    // copy is guarded by if exist, and a missing output adds its .inf to notcompiled, which is
    // shown with a pause at the end. The reused block's copy stays unguarded.
    EXPECT_EQ(writeBlocks(dir.path(), 2),
              "cd temp\r\n"
              "DEL /q \"C:\\100%% Tool\\Demo\\scenery\\*.*\"\r\n"
              "REM 2 compiler runs at once: compile_job1.bat to compile_job2.bat in temp\r\n"
              "set notcompiled=\r\n"
              "if exist compile_job1.done rmdir compile_job1.done\r\n"
              "if exist compile_job2.done rmdir compile_job2.done\r\n"
              "start \"\" /b cmd /c compile_job1.bat\r\n"
              "start \"\" /b cmd /c compile_job2.bat\r\n"
              ":wait\r\n"
              "ping -n 2 127.0.0.1 >nul\r\n"
              "if not exist compile_job1.done goto wait\r\n"
              "if not exist compile_job2.done goto wait\r\n"
              "rmdir compile_job1.done\r\n"
              "rmdir compile_job2.done\r\n"
              "REM Zoom=15\r\n"
              "\r\n"
              "if not exist \"C:\\100%% Tool\\bglcache\\15_1_2.bgl\" set notcompiled=%notcompiled% 15_000000.inf\r\n"
              "if exist \"C:\\100%% Tool\\bglcache\\15_1_2.bgl\" copy \"C:\\100%% Tool\\bglcache\\15_1_2.bgl\" "
              "\"C:\\100%% Tool\\Demo\\Scenery\\15_1_2.bgl\"\r\n"
              "\r\n"
              "copy \"C:\\100%% Tool\\bglcache\\15_3_2.bgl\" \"C:\\100%% Tool\\Demo\\Scenery\\15_3_2.bgl\"\r\n"
              "\r\n"
              "REM Rand\r\n"
              "\r\n"
              "if not exist \"C:\\100%% Tool\\bglcache\\13B_1_1.bgl\" set notcompiled=%notcompiled% 13_000002.inf\r\n"
              "if exist \"C:\\100%% Tool\\bglcache\\13B_1_1.bgl\" copy \"C:\\100%% Tool\\bglcache\\13B_1_1.bgl\" "
              "\"C:\\100%% Tool\\Demo\\Scenery\\13B_1_1.bgl\"\r\n"
              "del \"C:\\100%% Tool\\bglcache\\13B_1_1.bgl\"\r\n"
              "\r\n"
              "if defined notcompiled echo Not compiled:%notcompiled%\r\n"
              "if defined notcompiled pause\r\n");
    // Each helper runs its resample and then creates its .done directory, the marker the main file
    // waits for.
    EXPECT_EQ(readAll(dir.filePath("compile_job1.bat")), "resample 15_000000.inf\r\nmkdir compile_job1.done\r\n");
    EXPECT_EQ(readAll(dir.filePath("compile_job2.bat")), "resample 13_000002.inf\r\nmkdir compile_job2.done\r\n");
}

// One compiler run at a time is the batch file as ever; so is a batch file with fewer than two
// blocks to compile, whatever the jobs.
TEST(BatchFile, FewerThanTwoBlocksToCompileGiveTheOneAtATimeForm) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("one"));
    QDir().mkpath(dir.filePath("none"));
    const QByteArray one = writeBlocks(dir.filePath("one"), 1);
    // With one job, the resample stays in the main file directly before its copy, and no copy is
    // guarded.
    EXPECT_TRUE(one.contains("\r\nresample 15_000000.inf\r\n\r\ncopy ")) << one.constData();
    EXPECT_FALSE(one.contains("if exist"));
    // With nothing to compile, 8 jobs give the same file as 1 job, and no helper file is created.
    EXPECT_EQ(writeBlocks(dir.filePath("none"), 8, false), writeBlocks(dir.filePath("one"), 1, false));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none/compile_job1.bat")));
}

}  // namespace
}  // namespace ts
