#pragma once

#include <QString>

#include <QStringList>
#include "core/app/provider.h"

namespace ts {

// The identifiers of the four tile services: each service's web domain name, in lower case.
// The tile addresses compare the configured service with them letter for letter.
inline const QString googleId = QStringLiteral("google.com");
inline const QString virtualEarthId = QStringLiteral("virtualearth.net");
inline const QString heroldId = QStringLiteral("herold.at");
inline const QString goYellowId = QStringLiteral("goyellow.de");

// The sites of the four services whose cookies the session keeps: their web domains and the tile
// hosts' domains (GoYellow's tiles come from gy-tiles.de).
QStringList serviceSites();

enum class Service { none, google, virtualEarth, herold, goYellow };

// The service whose identifier equals `service` letter for letter; none for any other text.
Service serviceOf(const QString& service);

// Server numbers are drawn from 0 to this: 6 for GoYellow, else 3 (Herold draws one it never uses).
int highestServer(Service service);

// The service as a built-in imagery provider: the one table of the four services' addresses, on
// the providers' template engine. Their templates hold tokens only built-in rows have: {server}
// (the drawn server number), {version} (the SERVICE line's VERSION text as configured), {lat} and
// {lon} (the tile's north-west corner, as the shortest number text). Null for none.
const Provider* builtinProvider(Service service);

}  // namespace ts
