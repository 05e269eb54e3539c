#pragma once

#include <QString>
#include <QStringList>
#include <vector>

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
//
// With compile jobs (compileInJobs), the batch file runs up to that many compiler processes at
// once: every block's resample line goes into one of the helper batch files temp/compile_jobK.bat
// (block by block in turn), the batch file starts them all ("start /b") and waits until each has
// left its marker directory temp/compile_jobK.done; then come the section lines and copy lines,
// where a block compiled by the batch is copied only when its compiled file exists and is named at
// the end otherwise. Fewer than two blocks to compile give the one-at-a-time form.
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
    // Up to `jobs` compiler processes at once, their helper batch files in `tempDir` (with the
    // closing separator); 1 (the default) compiles one block after the other. Before the first line.
    void compileInJobs(int jobs, const QString& tempDir);
    // Completes the batch file: written out, then renamed over PATH. A failure is thrown.
    void close();

private:
    // A line kept until close() in a batch file with compile jobs.
    struct Entry {
        enum class Kind { line, resample, copy } kind;
        QString text;     // the line; the control file of a resample; the source of a copy
        QString target;   // the target of a copy
        QString infname;  // a copy: the control file of the block when the batch compiles it
    };

    // The line in the batch file's code page; a line it cannot hold is thrown as the refusal.
    QByteArray encoded(const QString& text) const;
    void line(const QString& text);
    void write(const QString& text);
    void writeJobs(const QStringList& compiled, int jobs);

    QString path_;
    TextFile file_;
    CodePage codePage_;
    bool closed_ = false;
    int jobs_ = 1;
    QString tempDir_;
    std::vector<Entry> entries_;
    qsizetype headEnd_ = -1;  // the entries before the first section line
    QString lastResample_;
};

// The helper batch file of compile job `job` (1, 2, ...) and the marker directory it leaves when
// it has run all its compiler runs, both in temp.
QString compileJobFile(int job);
QString compileJobMarker(int job);

}  // namespace ts
