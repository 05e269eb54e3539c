#pragma once

#include <QString>

#include "core/app/paths.h"
#include "core/app/provider.h"

namespace ts {

// Writes NAME/attribution.txt beside the scenery folder: the provider's name, its attribution and
// the URLs of its attribution and licence, as most open licences ask of derived work.
void attributionfile(const Paths& paths, const QString& scenename, const Provider& provider);

}  // namespace ts
