#pragma once

#include <QString>

#include "core/scenery/text_file.h"

namespace ts {

// The batch file of a build, kept open from the start of the run to its finish. Each method
// writes one of its line forms; the batch file runs with the program directory as its working
// directory and first changes into temp.
class BatchFile {
public:
    explicit BatchFile(const QString& path);

    void changeDirectory();                             // cd temp
    void clear(const QString& sceneryDir);              // DEL /q "<scenery folder>*.*"
    void section(const QString& line);                  // REM ..., then a blank line
    void resample(const QString& infname);              // resample NAME.inf, then a blank line
    void copy(const QString& from, const QString& to);  // copy "from" "to"
    void remove(const QString& path);                   // del "path"
    void blank();
    void close() { file_.close(); }

private:
    TextFile file_;
};

}  // namespace ts
