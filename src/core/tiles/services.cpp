#include "core/tiles/services.h"

namespace ts {

Service serviceOf(const QString& service) {
    if (service == googleId) return Service::google;
    if (service == virtualEarthId) return Service::virtualEarth;
    if (service == heroldId) return Service::herold;
    if (service == goYellowId) return Service::goYellow;
    return Service::none;
}

QStringList serviceSites() { return {googleId, virtualEarthId, heroldId, goYellowId, QStringLiteral("gy-tiles.de")}; }

int highestServer(Service service) { return service == Service::goYellow ? 6 : 3; }

namespace {

Provider builtin(const QString& id, const QString& url) {
    Provider provider;
    provider.id = id;
    provider.name = id;
    provider.url = url;
    return provider;
}

}  // namespace

const Provider* builtinProvider(Service service) {
    // The pieces follow one another with nothing in between, the version exactly as configured.
    // Virtual Earth names the tile by its quadtree key, Herold by its north-west corner, GoYellow
    // writes the row after "_-" (so it reads as a negative number) on an image-server domain of
    // its own.
    static const Provider google =
        builtin(googleId, QStringLiteral("http://khm{server}.google.com/kh?{version}&x={x}&y={y}&z={zoom}"));
    static const Provider virtualEarth = builtin(
        virtualEarthId, QStringLiteral("http://a{server}.ortho.tiles.virtualearth.net/tiles/a{quadkey}{version}"));
    static const Provider herold = builtin(
        heroldId, QStringLiteral("http://maps.herold.at/UrlTranslator/?key={version}&LL={lat},{lon}&ZOOM={zoom}"));
    static const Provider goYellow =
        builtin(goYellowId, QStringLiteral("http://img{server}.gy-tiles.de/aerial_bg/{version}/{zoom}/{x}_-{y}.jpg"));
    switch (service) {
        case Service::google:
            return &google;
        case Service::virtualEarth:
            return &virtualEarth;
        case Service::herold:
            return &herold;
        case Service::goYellow:
            return &goYellow;
        case Service::none:
            break;
    }
    return nullptr;
}

}  // namespace ts
