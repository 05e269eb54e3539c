#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace ts {

// A text file of the build written line by line, every line ended by CR LF. Opening replaces an
// older file; a failure to open or write is thrown as a BuildFailure that names the file.
class TextFile {
public:
    enum class Encoding {
        codePage,  // batch and control files: their writers encode the lines and write bytes()
        utf8,      // the exclusion file
    };

    TextFile(const QString& path, const QString& what, Encoding encoding);

    // One line in UTF-8 (the files of utf8 encoding; a code-page file's writer encodes its lines
    // itself and writes bytes()).
    void line(const QString& text);
    // One line already encoded; CR LF is added.
    void bytes(const QByteArray& line);
    void lines(const QStringList& texts);
    // Writes what is buffered and closes; a file that could not be completed is a failure.
    void close();
    // Closes and removes the file, without a word: for a file given up.
    void discard() { file_.remove(); }

    QString path() const { return file_.fileName(); }

private:
    [[noreturn]] void fail(const QString& action) const;

    QFile file_;
    QString what_;
    Encoding encoding_;
};

}  // namespace ts
