#pragma once

#include <QString>

namespace ts {

// The identifiers of the four tile services: each service's web domain name, in lower case.
// The tile addresses compare the configured service with them letter for letter.
inline const QString googleId = QStringLiteral("google.com");
inline const QString virtualEarthId = QStringLiteral("virtualearth.net");
inline const QString heroldId = QStringLiteral("herold.at");
inline const QString goYellowId = QStringLiteral("goyellow.de");

}  // namespace ts
