// Writes the worked examples of a Windows build for scripts/test-windows-tools.sh, which runs their
// batch files through Wine's cmd.exe: each case once in the Windows form (the build's own run with
// "\" separators, the batch file in OEM 850 and the control files in ANSI 1252) and once as the
// same build on this system, whose batch file the tests' batch runner runs.
//
// The cases with compile jobs have the Windows form compile in jobs, and the build here one block
// after the other: the same scenery is expected.
//
// usage: windows-form-cases OUT_DIR
// For each case OUT_DIR/NAME/ holds
//   drive_c/    the Windows program directory as the tree of drive C
//   linux/      the build on this system, in a program directory of the same name
//   case.txt    four lines: the Windows program directory, the scenery name, the program
//               directory's path below drive_c/ and below linux/ (UTF-8)
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "build_setup.h"
#include "core/platform/process_run.h"
#include "core/scenery/build_run.h"
#include "core/shell/commands.h"
#include "windows_code_pages.h"
#include "windows_program_dir.h"

namespace ts::test {
namespace {

struct WineCase {
    const char* name;
    const char* basedir;  // the Windows program directory
    int width;            // blocks side by side
    int border;
    int jobs = 1;  // compiler runs at once in the Windows form; the build here compiles one at a time
};

const WineCase cases[] = {
    {"two_blocks", "C:\\Tool", 2, 0},
    {"border1", "C:\\Tool", 1, 1},
    {"special_characters", "C:\\Tools\\100% & ^ ! Müller", 1, 0},
    {"border1_jobs4", "C:\\Tool", 1, 1, 4},
    {"special_characters_jobs4", "C:\\Tools\\100% & ^ ! Müller", 4, 0, 4},
};

// Runs the converter of the built program directory for a Windows-form build, whose converter is
// one name in the working directory.
class BuiltConverter : public ProcessRunner {
public:
    ProcessResult runwait(const QString&, const QStringList& arguments) override {
        return real_.runwait(QStringLiteral(TS_DIST_DIR "/Iview/i_view32.exe"), arguments);
    }

private:
    QtProcessRunner real_{{}};
};

void putTiles(BuildSetup& b, const WineCase& c, const std::function<void(const QString&)>& alsoAt) {
    b.setArea(17872, 11360, c.width, 1);
    const int tiles[][3] = {{15, 17872, 11360}, {15, 17885, 11367}, {14, 8934, 5678}, {13, 4465, 2837}};
    for (const auto& t : tiles) {
        b.putTile(t[0], t[1], t[2]);
        alsoAt(QStringLiteral("TilesCache/") + Paths::tileName(t[0], t[1], t[2]));
    }
}

bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (QFileInfo(source).isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target)) return false;
    }
    return true;
}

bool fail(const WineCase& c, const QString& what) {
    std::fprintf(stderr, "windows-form-cases: %s: %s\n", c.name, qPrintable(what));
    return false;
}

bool writeCase(const QString& out, const WineCase& c) {
    const QString dir = out + QLatin1Char('/') + QString::fromLatin1(c.name);
    QDir(dir).removeRecursively();
    const QString basedir = QString::fromUtf8(c.basedir);
    const QString below = basedir.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString leaf = QFileInfo(below).fileName();

    // The build on this system, in the place where the batch runner runs it.
    const QString twin = dir + QStringLiteral("/linux/") + leaf;
    for (const char* sub : {"source", "Iview"}) {
        if (!copyTree(QStringLiteral(TS_DIST_DIR "/") + sub, twin + QLatin1Char('/') + sub)) {
            return fail(c, "cannot copy the built program directory");
        }
    }
    QDir().mkpath(twin + QStringLiteral("/temp"));
    BuildSetup here;
    here.state.basedir = twin;
    here.state.border = c.border;
    putTiles(here, c, [&](const QString& tile) {
        QDir().mkpath(twin + QStringLiteral("/TilesCache"));
        QFile::copy(here.dir.file(tile), twin + QLatin1Char('/') + tile);
    });
    QtProcessRunner converter([&] { here.host.yield(); });
    if (!buildCommand(here.state, here.host, converter)) return fail(c, here.host.messages.back().text);

    // The same build in the Windows form.
    BuildSetup windows;
    WindowsProgramDir program(basedir);
    windows.state.basedir = basedir;
    windows.state.border = c.border;
    putTiles(windows, c, [&](const QString& tile) {
        program.write(QString(tile).replace(QLatin1Char('/'), QLatin1Char('\\')), windows.dir.read(tile));
    });
    BuiltConverter builtConverter;
    BuildForm form = windowsForm();
    form.compileJobs = c.jobs;
    if (!buildCommand(windows.state, windows.host, builtConverter, {}, form)) {
        return fail(c, windows.host.messages.back().text);
    }
    if (!program.layOut(dir + QStringLiteral("/drive_c"))) return fail(c, "cannot lay out the program directory");

    QFile text(dir + QStringLiteral("/case.txt"));
    if (!text.open(QIODevice::WriteOnly)) return fail(c, text.errorString());
    text.write((QStringList{basedir, windows.state.scenename, below, leaf}.join('\n') + '\n').toUtf8());
    return true;
}

}  // namespace
}  // namespace ts::test

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: windows-form-cases OUT_DIR\n", stderr);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    for (const ts::test::WineCase& c : ts::test::cases) {
        if (!ts::test::writeCase(out, c)) return 1;
        std::printf("%s\n", c.name);
    }
    return 0;
}
