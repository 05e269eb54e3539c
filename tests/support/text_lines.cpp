/*
 * Splits generated text at CR LF, reporting a missing final CR LF or a stray CR or LF as non-fatal
 * test failures while still returning the lines.
 */
#include "text_lines.h"

#include <gtest/gtest.h>

namespace ts::test {

QStringList crlfLines(const QByteArray& content) {
    QStringList lines = QString::fromUtf8(content).split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits into "a", "b", ""; empty content gives a single empty piece, so no lines
    // and no failure.
    if (lines.last().isEmpty()) {
        lines.removeLast();
    } else {
        ADD_FAILURE() << "the last line does not end with CR LF";
    }
    for (const QString& line : lines) {
        if (line.contains('\n') || line.contains('\r'))
            ADD_FAILURE() << "a line ends without CR LF: " << line.toStdString();
    }
    return lines;
}

}  // namespace ts::test
