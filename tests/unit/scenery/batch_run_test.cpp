#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "bgl_record.h"
#include "build_setup.h"
#include "core/platform/process_run.h"
#include "core/scenery/build_run.h"
#include "core/shell/commands.h"
#include "qt_print.h"
#include "windows_code_pages.h"

namespace ts {
namespace {

using test::BuildSetup;

struct RunResult {
    int status = -1;
    QString errors;
    QString output;
};

// Runs a batch file with the batch runner of tests/support, in the program directory.
RunResult runBatch(const QString& programDir, const QString& batchFile, const QStringList& options = {},
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TS_PYTHON),
                  QStringList{QStringLiteral(TS_BATCH_RUNNER)} + options + QStringList{programDir, batchFile});
    if (!process.waitForFinished(300000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError()),
            QString::fromLocal8Bit(process.readAllStandardOutput())};
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

TEST(BatchRunner, RunsTheLineFormsOfABuild) {
    BuildSetup b;
    b.putFile("BGLCache/15_1_2.bgl", "block");
    b.putFile("BGLCache/13B_3_4.bgl", "edge");
    b.putFile("Demo/Scenery/old.bgl", "old");
    const QString base = b.dir.path();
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
    b.putFile("Demo.bat", batch.join("\r\n").toUtf8() + "\r\n");

    const RunResult result = runBatch(base, b.dir.file("Demo.bat"));
    EXPECT_EQ(result.status, 0) << qPrintable(result.errors);
    EXPECT_FALSE(b.exists("Demo/Scenery/old.bgl"));
    EXPECT_EQ(b.dir.read("Demo/Scenery/15_1_2.bgl"), "block");
    EXPECT_EQ(b.dir.read("Demo/Scenery/13B_3_4.bgl"), "edge");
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
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(b.exists("copied.bgl"));

    // Nothing after an unknown line runs (no build writes "type").
    b.putFile("unknown.bat", "type hello\r\ncopy \"" + native(base + "/BGLCache/15_1_2.bgl").toUtf8() + "\" \"" +
                                 native(base + "/second.bgl").toUtf8() + "\"\r\n");
    result = runBatch(base, b.dir.file("unknown.bat"));
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.errors.contains("type hello")) << qPrintable(result.errors);
    EXPECT_FALSE(b.exists("second.bgl"));
}

TEST(BatchRunner, ReadsPercentSignsAndQuotesAsCmdDoes) {
    BuildSetup b;
    const QString base = b.dir.path();
    b.putFile("BGLCache/15_1_2.bgl", "block");
    QDir(base).mkpath("100% & ^ !");
    const QString from = native(base + "/BGLCache/15_1_2.bgl");
    const QString to = native(base + "/100% & ^ !/15_1_2.bgl");
    // Doubled, the percent sign comes out once; between quotes "&", "^" and "!" stand as they are.
    QString doubled = to;
    doubled.replace("%", "%%");
    b.putFile("doubled.bat", ("copy \"" + from + "\" \"" + doubled + "\"\r\n").toUtf8());
    RunResult result = runBatch(base, b.dir.file("doubled.bat"));
    EXPECT_EQ(result.status, 0) << qPrintable(result.errors);
    EXPECT_EQ(b.dir.read("100% & ^ !/15_1_2.bgl"), "block");

    // Written once, "% & ^ !\15_1_2.bgl" up to the next "%" would be read as a variable: the copy
    // goes elsewhere or fails, as in cmd.exe.
    QFile::remove(b.dir.file("100% & ^ !/15_1_2.bgl"));
    b.putFile("single.bat",
              ("copy \"" + from + "\" \"" + to + "\"\r\ncopy \"" + from + "\" \"" + to + "\"\r\n").toUtf8());
    result = runBatch(base, b.dir.file("single.bat"));
    EXPECT_FALSE(b.exists("100% & ^ !/15_1_2.bgl"));

    // Outside quotes "&" separates two commands and "^" escapes the next character.
    b.putFile("two.bat",
              ("cd temp & cd ..\r\ndel \"" + native(base + "/BGLCache/15_1_2.bgl") + "\" ^& REM\r\n").toUtf8());
    result = runBatch(base, b.dir.file("two.bat"));
    EXPECT_EQ(result.status, 2) << "\"^&\" leaves the ampersand in the del command";
    EXPECT_TRUE(b.exists("BGLCache/15_1_2.bgl"));
}

// The batch file in the code page of a Western European Windows console, as cmd.exe reads it
// there: the runner reads it in that code page, and every special character comes out as written.
TEST(BatchRun, AProgramDirectoryWithBlanksPercentAndCmdSpecialCharactersRunsAsWritten) {
    BuildSetup b;
    const QString odd = b.dir.path() + QStringLiteral(" 100% & ^ ! Müller");
    ASSERT_TRUE(QDir().rename(b.dir.path(), odd));
    struct Back {
        QString from, to;
        ~Back() { QDir().rename(from, to); }
    } back{odd, b.dir.path()};
    b.state.basedir = native(odd);
    b.setArea(17872, 11360, 1, 1);
    QtProcessRunner converter([&] { b.host.yield(); });
    const BuildForm oem{nativeSeparator(), test::oem850(), controlCodePage()};
    ASSERT_TRUE(buildCommand(b.state, b.host, converter, {}, oem));
    ASSERT_TRUE(b.host.messages.empty()) << qPrintable(b.host.messages[0].text);

    QFile batch(odd + "/Demo.bat");
    ASSERT_TRUE(batch.open(QIODevice::ReadOnly));
    EXPECT_TRUE(batch.readAll().contains(" 100%% & ^ ! M\x81ller"));
    RunResult result = runBatch(odd, odd + "/Demo.bat");
    EXPECT_EQ(result.status, 2) << "read as UTF-8, the batch file is refused, not guessed";
    EXPECT_FALSE(QFileInfo::exists(odd + "/Demo/Scenery/15_17872_11360.bgl"));
    result = runBatch(odd, odd + "/Demo.bat", {"--encoding", "cp850"});
    ASSERT_EQ(result.status, 0) << qPrintable(result.errors);
    EXPECT_TRUE(QFileInfo::exists(odd + "/Demo/Scenery/15_17872_11360.bgl"));
}

// The files of a directory, by name.
QStringList filesIn(const QString& directory) { return QDir(directory).entryList(QDir::Files, QDir::Name); }

// The files the copy lines of a batch file copy into the scenery folder.
QStringList copyTargets(const QStringList& batch) {
    QStringList names;
    for (const QString& line : batch) {
        if (line.startsWith("copy ")) names << QFileInfo(line.section('"', 3, 3)).fileName();
    }
    names.sort();
    return names;
}

TEST(BatchRun, CompilesEveryBlockIntoTheSceneryFolder) {
    BuildSetup b;
    b.setArea(17872, 11360, 1, 1);
    b.state.border = 1;
    b.putTile(15, 17872, 11360);
    b.putTile(14, 8934, 5678);
    b.putTile(13, 4465, 2837);
    QtProcessRunner converter([&] { b.host.yield(); });
    ASSERT_TRUE(buildCommand(b.state, b.host, converter));
    ASSERT_TRUE(b.host.messages.empty()) << qPrintable(b.host.messages[0].text);

    const QString base = b.dir.path();
    RunResult result = runBatch(base, b.dir.file("Demo.bat"));
    ASSERT_EQ(result.status, 0) << qPrintable(result.errors);

    // Main 1, zoom-14 frame 12, ring 0 20, edge ring 28 blocks.
    const QStringList expected = copyTargets(b.lines("Demo.bat"));
    ASSERT_EQ(expected.size(), 61);
    EXPECT_EQ(filesIn(b.dir.file("Demo/Scenery")), expected);
    // The edge ring's compiled files are moved out of the BGL cache; the others stay for reuse.
    const QStringList cached = filesIn(b.dir.file("BGLCache"));
    EXPECT_EQ(cached.size(), 33);
    EXPECT_TRUE(cached.filter("B_").isEmpty());

    // What the compiler read: the converter's 24-bit bitmaps at their final sizes, and the masks.
    struct Expect {
        const char* file;
        int edge;
        const char* mask;
    };
    const Expect records[] = {{"15_17872_11360.bgl", 4096, nullptr},
                              {"14_8934_5678.bgl", 1024, nullptr},
                              {"13_4466_2838.bgl", 512, nullptr},
                              {"13B_4465_2837.bgl", 512, "LO.tif"},
                              {"13B_4470_2844.bgl", 512, "U.tif"}};
    for (const Expect& e : records) {
        SCOPED_TRACE(e.file);
        QString error;
        const auto record = resample::readBglRecord(b.dir.file(QStringLiteral("Demo/Scenery/") + e.file), &error);
        ASSERT_TRUE(record) << qPrintable(error);
        EXPECT_EQ(record->imagery.width, e.edge);
        EXPECT_EQ(record->imagery.height, e.edge);
        EXPECT_EQ(record->imagery.bitsPerPixel, 24);
        EXPECT_EQ(record->mask.has_value(), e.mask != nullptr);
        if (e.mask) {
            EXPECT_EQ(record->mask->sourceFile, e.mask);
            EXPECT_EQ(record->mask->width, 512);
        }
    }

    // The converter adjusted the block, but where tiles were missing it is pure white again.
    const QImage block(b.dir.file("temp/15_000000.bmp"));
    ASSERT_EQ(block.size(), QSize(4096, 4096));
    EXPECT_EQ(block.pixel(512, 0), qRgb(255, 255, 255));
    EXPECT_EQ(block.pixel(4095, 4095), qRgb(255, 255, 255));
    EXPECT_NE(block.pixel(100, 100), qRgb(255, 255, 255));

    // A second build reuses the BGL cache: only the edge ring is compiled again, and running
    // the batch file again fills the emptied scenery folder the same way.
    ASSERT_TRUE(buildCommand(b.state, b.host, converter));
    const QStringList second = b.lines("Demo.bat");
    EXPECT_TRUE(second[1].startsWith("DEL /q ")) << qPrintable(second[1]);
    EXPECT_EQ(second.filter("resample ").size(), 28);
    b.putFile("Demo/Scenery/stale.bgl");
    result = runBatch(base, b.dir.file("Demo.bat"));
    ASSERT_EQ(result.status, 0) << qPrintable(result.errors);
    EXPECT_EQ(filesIn(b.dir.file("Demo/Scenery")), expected);
}

// What the recording compiler noted of a batch file's compiler runs (tests/support/recording_compiler.cpp).
struct CompileRecord {
    QStringList started;  // the control files, sorted
    int again = 0;        // runs of a control file already compiled
    int together = 0;     // the most runs at once
    int copiesWhileCompiling = 0;
};

CompileRecord readRecord(const QString& dir) {
    CompileRecord record;
    for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name)) {
        QFile file(dir + "/" + name);
        file.open(QIODevice::ReadOnly);
        const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        if (name.endsWith(".start")) {
            record.started << name.chopped(6);
            record.together = std::max(record.together, fields[0].toInt());
        } else if (name.endsWith(".again")) {
            ++record.again;
        } else if (name.endsWith(".end")) {
            record.copiesWhileCompiling += fields.value(1).toInt();
        }
    }
    return record;
}

// The batch runner with the recording compiler in place of the compiler.
RunResult runRecorded(const BuildSetup& b, const QString& record, int meet, const QString& failOn = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TS_REAL_COMPILER", b.dir.file("bin/resample"));
    environment.insert("TS_COMPILE_RECORD", record);
    environment.insert("TS_COMPILE_WATCH", b.dir.file("Demo/Scenery"));
    if (meet > 1) environment.insert("TS_COMPILE_MEET", QString::number(meet));
    if (!failOn.isEmpty()) environment.insert("TS_COMPILE_FAIL", failOn);
    return runBatch(b.dir.path(), b.dir.file("Demo.bat"), {"--resample", RECORDING_COMPILER}, environment);
}

QStringList resampled(const QStringList& batch) {
    QStringList names;
    for (const QString& line : batch) {
        if (line.startsWith("resample ")) names << line.mid(9);
    }
    names.sort();
    return names;
}

// Compile jobs: each block compiled once, at most N at a time, every copy after the last compile,
// and the same scenery and BGL cache, byte for byte, as the batch file that compiles one block after
// the other.
TEST(BatchRun, CompileJobsMakeTheSameSceneryWithAtMostNCompilerRunsAtOnce) {
    const auto build = [](BuildSetup& b, int jobs) {
        b.setArea(17872, 11360, 1, 1);
        b.state.border = 1;
        b.putTile(15, 17872, 11360);
        b.putTile(14, 8934, 5678);
        b.putTile(13, 4465, 2837);
        QtProcessRunner converter([&] { b.host.yield(); });
        BuildForm form;
        form.compileJobs = jobs;
        return buildCommand(b.state, b.host, converter, {}, form).has_value();
    };
    BuildSetup one;
    ASSERT_TRUE(build(one, 1));
    const QStringList compiled = resampled(one.lines("Demo.bat"));
    ASSERT_EQ(compiled.size(), 61);
    QTemporaryDir records;
    ASSERT_EQ(runRecorded(one, records.filePath("one"), 1).status, 0);
    const CompileRecord oneRecord = readRecord(records.filePath("one"));
    EXPECT_EQ(oneRecord.started, compiled);
    EXPECT_EQ(oneRecord.together, 1);

    BuildSetup four;
    ASSERT_TRUE(build(four, 4));
    const QStringList batch = four.lines("Demo.bat");
    EXPECT_TRUE(batch.filter("resample ").isEmpty());
    QStringList jobs;
    for (int job = 1; job <= 4; ++job) jobs += four.lines(QStringLiteral("temp/compile_job%1.bat").arg(job));
    EXPECT_EQ(resampled(jobs), compiled);
    const RunResult run = runRecorded(four, records.filePath("four"), 4);
    ASSERT_EQ(run.status, 0) << qPrintable(run.errors);
    EXPECT_FALSE(run.output.contains("Not compiled")) << qPrintable(run.output);
    const CompileRecord record = readRecord(records.filePath("four"));
    EXPECT_EQ(record.started, compiled);
    EXPECT_EQ(record.again, 0);
    EXPECT_EQ(record.together, 4);
    EXPECT_EQ(record.copiesWhileCompiling, 0);

    for (const char* dir : {"Demo/Scenery", "BGLCache"}) {
        SCOPED_TRACE(dir);
        const QStringList names = filesIn(one.dir.file(dir));
        ASSERT_EQ(filesIn(four.dir.file(dir)), names);
        for (const QString& name : names) {
            EXPECT_EQ(four.dir.read(QString(dir) + "/" + name), one.dir.read(QString(dir) + "/" + name))
                << qPrintable(name);
        }
    }
    // The job markers are gone again.
    EXPECT_TRUE(QDir(four.dir.file("temp")).entryList({"*.done"}, QDir::Dirs).isEmpty());
}

// A compile that fails leaves its block out of the scenery and is named at the end; the others are
// copied.
TEST(BatchRun, AFailedCompileInAJobIsNamedAtTheEndAndNotCopied) {
    BuildSetup b;
    b.setArea(17872, 11360, 3, 1);
    QtProcessRunner converter([&] { b.host.yield(); });
    BuildForm form;
    form.compileJobs = 2;
    ASSERT_TRUE(buildCommand(b.state, b.host, converter, {}, form));
    QTemporaryDir records;
    const RunResult run = runRecorded(b, records.path(), 2, "15_000001.inf");
    EXPECT_EQ(run.status, 1) << qPrintable(run.errors);
    EXPECT_TRUE(run.output.contains("Not compiled: 15_000001.inf")) << qPrintable(run.output);
    EXPECT_EQ(filesIn(b.dir.file("Demo/Scenery")), (QStringList{"15_17872_11360.bgl", "15_17888_11360.bgl"}));
    EXPECT_FALSE(run.errors.contains("copy failed")) << qPrintable(run.errors);
}

}  // namespace
}  // namespace ts
