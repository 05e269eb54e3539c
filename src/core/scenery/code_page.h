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

}  // namespace ts
