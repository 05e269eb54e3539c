#pragma once

#include <QByteArray>
#include <QStringList>

namespace ts::test {

// The lines of a generated text file, which ends every line with CR LF: split at CR LF, the empty
// piece after the last line dropped. A bare LF or CR, or a last line without its CR LF, is
// reported as a test failure.
QStringList crlfLines(const QByteArray& content);

}  // namespace ts::test
