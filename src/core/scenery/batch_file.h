#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/scenery/text_file.h"

namespace ts {

// How the batch file's text becomes bytes: the code page cmd.exe reads it in. Gives nothing for a
// text that code page cannot hold.
using BatchEncoding = std::function<std::optional<QByteArray>(const QString&)>;

// On Windows the console's (OEM) code page, in which cmd.exe reads batch files; elsewhere the
// system's own encoding.
BatchEncoding systemBatchEncoding();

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
// as a BuildFailure that names the path.
class BatchFile {
public:
    explicit BatchFile(const QString& path, BatchEncoding encoding = systemBatchEncoding());

    // Throws the refusal when `path` cannot be written into the batch file.
    void checkPath(const QString& path) const;

    void changeDirectory();                             // cd temp
    void clear(const QString& sceneryDir);              // the clear line
    void section(const QString& line);                  // REM ..., then a blank line
    void resample(const QString& infname);              // the resample line, then a blank line
    void copy(const QString& from, const QString& to);  // the copy line
    void remove(const QString& path);                   // the delete line
    void blank();
    void close() { file_.close(); }

private:
    void line(const QString& text);

    TextFile file_;
    BatchEncoding encoding_;
};

}  // namespace ts
