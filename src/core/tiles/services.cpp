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

QString googleHost(int n) { return QStringLiteral("khm%1.").arg(n) + googleId; }
QString virtualEarthHost(int n) { return QStringLiteral("a%1.ortho.tiles.").arg(n) + virtualEarthId; }
QString heroldHost() { return QStringLiteral("maps.") + heroldId; }
// GoYellow served its pictures from an image-server domain of its own.
QString goYellowHost(int n) { return QStringLiteral("img%1.gy-tiles.de").arg(n); }

}  // namespace ts
