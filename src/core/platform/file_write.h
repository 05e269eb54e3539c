#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ts {

// Who may read a file that replaceFile writes.
enum class FileAccess { everyone, ownerOnly };

// Replaces the file with `text`, whole or not at all: the text is written beside it under a name
// of its own (created afresh, never through a link) with unbuffered, checked writes, and only a
// file written whole is moved over the old one. A failed write leaves the old file as it was.
// `scratchDir` (with the closing separator, on the same file system) holds that name in place of
// the file's folder. Returns what went wrong, "<path>: <the system's reason>", or nothing.
[[nodiscard]] std::optional<QString> replaceFile(const QString& path, const QByteArray& text,
                                                 FileAccess access = FileAccess::everyone,
                                                 const QString& scratchDir = QString());

// Appends `text` to the file with one checked write, creating it when absent. Returns what went
// wrong, as replaceFile does, or nothing.
[[nodiscard]] std::optional<QString> appendToFile(const QString& path, const QByteArray& text);

}  // namespace ts
