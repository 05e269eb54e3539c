#include "core/tiles/tile_address.h"

#include <algorithm>

#include "core/geo/tile_math.h"
#include "core/platform/number_text.h"
#include "core/tiles/provider_address.h"
#include "core/tiles/services.h"

namespace ts {

QString tileaddress(const QString& service, const QString& version, const Tile& tile, int n) {
    const Provider* builtin = builtinProvider(serviceOf(service));
    return builtin ? provideraddress(*builtin, tile, n, version) : QString();
}

int drawserver(const QString& service, std::mt19937& random) {
    std::uniform_int_distribution<int> server(0, highestServer(serviceOf(service)));
    return server(random);
}

QString runaddress(JobState& state, const Tile& tile) {
    if (state.provider) {
        const auto parts = static_cast<int>(switchParts(state.provider->url).size());
        std::uniform_int_distribution<int> server(0, std::max(parts - 1, 0));
        return provideraddress(*state.provider, tile, server(state.random));
    }
    return tileaddress(state.service, state.version, tile, drawserver(state.service, state.random));
}

QString shownaddress(const JobState& state, const QString& address) {
    return state.provider ? maskedAddress(*state.provider, address) : address;
}

}  // namespace ts
