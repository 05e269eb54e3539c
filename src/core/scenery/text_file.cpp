/*
 * Writes a build's text file line by line with CR LF ends. Failures to open, write or flush go
 * through fail, which throws a BuildFailure naming the action, the file and Qt's error text.
 */
#include "core/scenery/text_file.h"

#include "core/scenery/build_failure.h"

namespace ts {

TextFile::TextFile(const QString& path, const QString& what, Encoding encoding)
    : file_(path), what_(what), encoding_(encoding) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("create"));
}

void TextFile::line(const QString& text) { bytes(text.toUtf8()); }

void TextFile::bytes(const QByteArray& line) {
    const QByteArray ended = line + "\r\n";
    // A short write counts as a failure, the same as an error.
    if (file_.write(ended) != ended.size()) fail(QStringLiteral("write"));
}

void TextFile::lines(const QStringList& texts) {
    for (const QString& text : texts) line(text);
}

void TextFile::close() {
    // Closing a file that is not open does nothing, so close can be called again after it
    // succeeded.
    if (!file_.isOpen()) return;
    if (!file_.flush()) fail(QStringLiteral("write"));
    file_.close();
}

void TextFile::fail(const QString& action) const {
    throw BuildFailure{
        QStringLiteral("Cannot %1 the %2 %3: %4").arg(action, what_, file_.fileName(), file_.errorString())};
}

}  // namespace ts
