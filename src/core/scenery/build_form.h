#pragma once

#include <QChar>
#include <QString>

#include "core/app/paths.h"
#include "core/scenery/code_page.h"

namespace ts {

// What the text files of a build look like: the separator of the paths written into them and the
// code pages of the batch file and the control files. The platform's own by default; another
// platform's lets a test make that platform's files here (a Windows build's, for example, in a
// directory where "\" is part of a file name).
struct BuildForm {
    QChar separator = nativeSeparator();
    CodePage batch = batchCodePage();
    CodePage control = controlCodePage();
    // The program directory as the batch and control files name it, when they are compiled
    // elsewhere: a Windows directory (C:\Scenery\TileScenery) for a build made here and compiled
    // on Windows. Empty: the directory the build runs in.
    QString writtenDir{};
    // Compiler runs the batch file keeps going at once; 1 compiles one block after the other.
    int compileJobs = 1;
};

// The bounds of the compiler runs at once (maps.ini COMPILE_JOBS, --compile-jobs).
inline constexpr int maxCompileJobs = 32;

// Where the build reads and writes its files: the program directory `basedir`, with the form's
// separator unless the files name another directory (then the platform's own).
inline Paths filePaths(const QString& basedir, const BuildForm& form) {
    return form.writtenDir.isEmpty() ? Paths(basedir, form.separator) : Paths(basedir);
}

// The paths as the batch and control files name them.
inline Paths writtenPaths(const QString& basedir, const BuildForm& form) {
    return Paths(form.writtenDir.isEmpty() ? basedir : form.writtenDir, form.separator);
}

// The Windows form for the program directory `windowsDir` ("\" separators), its batch file in
// the OEM code page `oem` and its control files in the ANSI code page `ansi`.
inline BuildForm windowsBuildForm(const QString& windowsDir, CodePage oem, CodePage ansi) {
    BuildForm form{QLatin1Char('\\'), std::move(oem), std::move(ansi)};
    form.writtenDir = windowsDir;
    return form;
}

}  // namespace ts
