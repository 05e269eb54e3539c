#pragma once

#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace ts {

// The value of a maps.ini line "KEY = value" when the line starts with the key, in any case.
inline std::optional<QString> iniValue(const QString& line, QLatin1StringView key) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(key, Qt::CaseInsensitive)) return std::nullopt;
    const QString rest = trimmed.mid(key.size()).trimmed();
    if (!rest.startsWith('=')) return std::nullopt;
    return rest.mid(1).trimmed();
}

}  // namespace ts
