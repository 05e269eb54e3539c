#include "core/tiles/tile_address.h"

#include "core/platform/number_text.h"
#include "core/tiles/services.h"

namespace ts {

QString tileaddress(const JobState& state, int n) {
    const QString x = integerText(state.tilex);
    const QString y = integerText(state.tiley);
    const QString z = integerText(state.zoom);
    // The pieces follow one another with nothing in between, version exactly as configured.
    switch (serviceOf(state.service)) {
        case Service::google:
            return "http://" + googleHost(n) + "/kh?" + state.version + "&x=" + x + "&y=" + y + "&z=" + z;
        case Service::virtualEarth:
            return "http://" + virtualEarthHost(n) + "/tiles/a" + state.quadkey + state.version;
        case Service::herold:
            return "http://" + heroldHost() + "/UrlTranslator/?key=" + state.version +
                   "&LL=" + trimmedNumberText(state.lat) + "," + trimmedNumberText(state.lon) + "&ZOOM=" + z;
        case Service::goYellow:
            // The row is written after "_-", so it reads as a negative number.
            return "http://" + goYellowHost(n) + "/aerial_bg/" + state.version + "/" + z + "/" + x + "_-" + y + ".jpg";
        case Service::none:
            break;
    }
    return QString();
}

int drawserver(JobState& state) {
    std::uniform_int_distribution<int> server(0, highestServer(serviceOf(state.service)));
    return server(state.random);
}

}  // namespace ts
