#pragma once

#include <QString>
#include <optional>

#include "core/app/provider.h"
#include "core/app/tile_source.h"
#include "core/platform/request_rules.h"

namespace ts {

// The provider chosen by its id, with its key, or why it cannot be used.
struct ProviderChoice {
    std::optional<Provider> provider;
    QString refusal;
};

// Finds the provider `id` among the files of basedir's providers/ (ID.json first, then any file
// whose entry carries that id). A template with {apikey} takes the key from the line ID=KEY of
// providers/keys.txt; without one it is refused, and a missing keys.txt is created empty, readable
// only by the user, for the user to fill in.
ProviderChoice chooseProvider(const QString& basedir, const QString& id);

// The key of `id` in a keys file (lines ID=KEY; "#" begins a comment line); empty when none.
QString providerKey(const QString& keysFile, const QString& id);

// Why a run that needs zoom levels lowest..highest cannot use the provider; empty when it can.
// Nothing is asked above the provider's max_zoom (or below its min_zoom).
QString zoomRefusal(const Provider& provider, int lowest, int highest);

// The attribution as one line: the text, the attribution URL and the licence URL that are given.
QString attributionLine(const Provider& provider);

// The hosts the provider's template names: its host with each part of {switch:…}, in lower case.
QStringList providerHosts(const Provider& provider);

// What the run's requests carry: the CA file, and for a provider its headers (to its hosts only)
// and an honest User-Agent, TileScenery/VERSION, unless its headers set one. The described
// services keep the session's browser User-Agent.
RequestRules requestrules(const TileSource& source);

}  // namespace ts
