#include "core/tiles/services.h"

#include <algorithm>

#include "core/tiles/provider_address.h"

namespace ts {

const std::vector<BuiltinService>& builtinServices() {
    // The pieces follow one another with nothing in between, the version exactly as configured.
    // Virtual Earth names the tile by its quadtree key, Herold by its north-west corner, GoYellow
    // writes the row after "_-" (so it reads as a negative number) on an image-server domain of
    // its own. Google's check page is loaded in the window before and after the user answers it.
    static const std::vector<BuiltinService> services{
        {googleId,
         QStringLiteral("http://khm{server}.google.com/kh?{version}&x={x}&y={y}&z={zoom}"),
         4,
         {googleId},
         true},
        {virtualEarthId,
         QStringLiteral("http://a{server}.ortho.tiles.virtualearth.net/tiles/a{quadkey}{version}"),
         4,
         {virtualEarthId},
         false},
        {heroldId,
         QStringLiteral("http://maps.herold.at/UrlTranslator/?key={version}&LL={lat},{lon}&ZOOM={zoom}"),
         4,
         {heroldId},
         false},
        {goYellowId,
         QStringLiteral("http://img{server}.gy-tiles.de/aerial_bg/{version}/{zoom}/{x}_-{y}.jpg"),
         7,
         {goYellowId, QStringLiteral("gy-tiles.de")},
         false},
    };
    return services;
}

const BuiltinService* findService(const QString& id, Qt::CaseSensitivity cs) {
    for (const BuiltinService& service : builtinServices()) {
        if (id.compare(service.id, cs) == 0) return &service;
    }
    return nullptr;
}

QStringList serviceSites() {
    QStringList sites;
    for (const BuiltinService& service : builtinServices()) sites << service.sites;
    return sites;
}

QString serviceList() {
    QStringList ids;
    for (const BuiltinService& service : builtinServices()) ids << service.id;
    return ids.join(QStringLiteral(", "));
}

void useService(TileSource& source, const BuiltinService& service, const QString& version) {
    source.row = Provider{};
    source.row.id = service.id;
    source.row.name = service.id;
    source.row.url = service.url;
    source.builtin = true;
    source.version = version;
    source.servers = service.servers;
    source.reloadsCheckPage = service.reloadsCheckPage;
}

void useProvider(TileSource& source, const Provider& provider) {
    source.row = provider;
    source.builtin = false;
    source.version.clear();
    // The hosts of its {switch:…} list, one of which each address draws.
    source.servers = std::max<int>(static_cast<int>(switchParts(provider.url).size()), 1);
    source.reloadsCheckPage = false;
}

}  // namespace ts
