#pragma once

#include <QString>

namespace ts {

// A step of the build run that failed: the file or step and the system's reason. It ends the
// whole run, which reports it under the "Break" message.
struct BuildFailure {
    QString cause;
};

// The text of the "Break" message of a failed build: the traditional first line, then the cause,
// so that a missing directory or an unreadable tile is not taken for a memory shortage.
inline const QString notEnoughMemoryText = QStringLiteral("Not enough memory");
inline QString breakMessage(const QString& cause) { return notEnoughMemoryText + QLatin1Char('\n') + cause; }

}  // namespace ts
