#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace ts {

// A code page that a text file of the build is written in: its name, for messages, and a strict
// encoder that gives nothing for a text the code page cannot hold (no best fit, no substitute
// character).
struct CodePage {
    QString name;
    std::function<std::optional<QByteArray>(const QString&)> encode;
};

// The code page of the batch file: on Windows the console's (OEM) code page, in which cmd.exe
// reads batch files; elsewhere the system's encoding.
CodePage batchCodePage();

// The code page of the control files: on Windows the ANSI code page, in which the compiler reads
// them; elsewhere the system's encoding.
CodePage controlCodePage();

// A Windows code page by its number (850, 1252, 932, ...), with the same strict encoder on every
// platform: the system's own conversion on Windows, iconv's "CPnnn" elsewhere. Nothing for a
// number the system does not know.
std::optional<CodePage> numberedCodePage(int number);

}  // namespace ts
