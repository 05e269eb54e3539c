#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/app/provider.h"
#include "core/app/tile_source.h"

namespace ts {

// The identifiers of the four tile services: each service's web domain name, in lower case.
inline const QString googleId = QStringLiteral("google.com");
inline const QString virtualEarthId = QStringLiteral("virtualearth.net");
inline const QString heroldId = QStringLiteral("herold.at");
inline const QString goYellowId = QStringLiteral("goyellow.de");

// One of the four services the SERVICE line may name: a row of the providers' address engine.
// Its template holds tokens only built-in rows have: {server} (the drawn server number),
// {version} (the SERVICE line's VERSION text as configured), {lat} and {lon} (the tile's
// north-west corner, as the shortest number text).
struct BuiltinService {
    QString id;             // the identifier, letter for letter
    QString url;            // the address template
    int servers = 4;        // server numbers 0..servers-1 are drawn (Herold draws one it never uses)
    QStringList sites;      // the web domains whose cookies the session keeps
    bool reloadsCheckPage;  // the verification window loads the address before and after it shows
};

// The four services, in the order messages list them.
const std::vector<BuiltinService>& builtinServices();

// The service whose identifier equals `id` (letter for letter, unless `cs` says otherwise); null
// for any other text.
const BuiltinService* findService(const QString& id, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// The sites of the four services whose cookies the session keeps: their web domains and the tile
// hosts' domains (GoYellow's tiles come from gy-tiles.de).
QStringList serviceSites();

// The identifiers of the four services, joined with ", ", as messages list them.
QString serviceList();

// Makes `source` draw its tiles from the service with the SERVICE line's version, or from the
// provider; its CA file, connections and limits stay.
void useService(TileSource& source, const BuiltinService& service, const QString& version);
void useProvider(TileSource& source, const Provider& provider);

}  // namespace ts
