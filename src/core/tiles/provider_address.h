#pragma once

#include <QString>
#include <QStringList>

#include "core/app/provider.h"
#include "core/geo/tile.h"

namespace ts {

// The tokens an address template of the type may hold (without braces; "switch:" stands for
// every host list).
QStringList providerTokens(Provider::Type type);

// The first {…} token of the template that the type does not know; empty when there is none.
QString unknownToken(const QString& url, Provider::Type type);

// The parts of the template's {switch:a,b,c} list; empty when it has none.
QStringList switchParts(const QString& url);

// The tile's address from the provider's template; `server` picks the part of {switch:…} (modulo
// the parts' count). {bbox} is the tile's Web-Mercator box in metres (minx,miny,maxx,maxy) to the
// centimetre.
// The built-in rows of the four services also have {server} (`server` itself), {version} (`version`)
// and {lat}/{lon} (the tile's north-west corner).
QString provideraddress(const Provider& provider, const Tile& tile, int server, const QString& version = {});

// The tile's Web-Mercator box: minx,miny,maxx,maxy in metres with two decimals.
QString mercatorBox(const Tile& tile);

// An address, or any text about a request (a failure text), as it may be shown: the provider's
// key replaced by ***, in any letter case.
QString maskedAddress(const Provider& provider, const QString& text);

}  // namespace ts
