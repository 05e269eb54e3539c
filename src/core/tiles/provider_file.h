#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "core/app/provider.h"

namespace ts {

// A provider file read: the provider, or why the file is refused (naming the file, and the token
// or the JSON line where that is the cause).
struct ProviderRead {
    QString file;
    std::optional<Provider> provider;
    QString refusal;
};

// Reads one provider from an imagery-index entry: the entry object itself or a GeoJSON Feature
// whose "properties" is the entry. `fileName` names it in refusals and gives the id when the entry
// has none. Unknown fields are ignored. Refused: invalid JSON, no "url", an unknown type, a token
// the type does not know, a projection other than EPSG:3857, a tile size other than 256, an id
// that cannot be a folder name.
ProviderRead parseProvider(const QByteArray& json, const QString& fileName);
ProviderRead readProviderFile(const QString& path);

// Every provider file (*.json) in `dir`, in file-name order.
std::vector<ProviderRead> readProviderDir(const QString& dir);

// The line of the listing of the providers step: id, name, type, zoom range and licence URL, or
// the file and why it is refused.
QString providerListLine(const ProviderRead& read);

// The names the reader gives the types.
QString providerTypeName(Provider::Type type);

}  // namespace ts
