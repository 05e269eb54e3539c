#pragma once

#include <QString>
#include <QStringList>

#include "core/scenery/code_page.h"
#include "core/scenery/text_file.h"

namespace ts {

// Throws the refusal, a BuildFailure naming the path and the code page, when the batch file's
// code page cannot hold `path`.
void checkBatchPath(const CodePage& codePage, const QString& path);

// A path as it stands in a batch line: cmd.exe expands "%...%" even between double quotes, so
// every "%" is written twice.
QString batchPath(const QString& path);

// The line forms of the batch file. Paths are quoted, so blanks, "&", "^" and "!" stand as they
// are.
QString clearLine(const QString& sceneryDir);              // DEL /q "<scenery folder>*.*"
QString copyLine(const QString& from, const QString& to);  // copy "from" "to"
QString deleteLine(const QString& path);                   // del "path"
QString resampleLine(const QString& infname);              // resample NAME.inf

// The batch file of a build, kept open from the start of the run to its finish, every line ended
// by CR LF. A path the batch file's code page cannot hold is refused before its line is written,
// as a BuildFailure that names the path. The file is written whole or not at all: the lines go
// into PATH.part, and only close() puts it in the place of PATH once every byte is written; a
// batch file given up before (a failed or interrupted run) is removed, and an older PATH stays as
// it was.
class BatchFile {
public:
    explicit BatchFile(const QString& path, CodePage codePage = batchCodePage());
    ~BatchFile();
    BatchFile(const BatchFile&) = delete;
    BatchFile& operator=(const BatchFile&) = delete;

    // Throws the refusal when `path` cannot be written into the batch file.
    void checkPath(const QString& path) const { checkBatchPath(codePage_, path); }

    void changeDirectory();                             // cd temp
    void clear(const QString& sceneryDir);              // the clear line
    void section(const QString& line);                  // REM ..., then a blank line
    void resample(const QString& infname);              // the resample line, then a blank line
    void copy(const QString& from, const QString& to);  // the copy line
    void remove(const QString& path);                   // the delete line
    void blank();
    // Completes the batch file: written out, then renamed over PATH. A failure is thrown.
    void close();

private:
    void line(const QString& text);

    QString path_;
    TextFile file_;
    CodePage codePage_;
    bool closed_ = false;
};

}  // namespace ts
