#pragma once

#include <QString>
#include <cstdint>

namespace ts {

// A step of the build run that failed: the file or step and the system's reason. It ends the
// whole run, which reports it under the "Break" message.
struct BuildFailure {
    QString cause;
};

// A stop asked for by the user between two blocks, after `done` of `total` block positions; the
// batch file is left unfinished, so it never replaces a whole one.
struct BuildStopped {
    std::int64_t done = 0;
    std::int64_t total = 0;
    QString batchFile;
};

// The text of the "Break" message of a failed build: the traditional first line, then the cause,
// so that a missing directory or an unreadable tile is not taken for a memory shortage.
inline const QString notEnoughMemoryText = QStringLiteral("Not enough memory");
inline QString breakMessage(const QString& cause) { return notEnoughMemoryText + QLatin1Char('\n') + cause; }

}  // namespace ts
