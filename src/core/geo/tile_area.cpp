#include "core/geo/tile_area.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/app/field_numbers.h"
#include "core/geo/tile_math.h"
#include "core/geo/tile_steps.h"

namespace ts {

namespace {

struct Corners {
    double west, north, east, south;
};

std::optional<Corners> readCorners(const Host& host) {
    const auto west = readCorner(host.text(Field::Text1));
    const auto north = readCorner(host.text(Field::Text2));
    const auto east = readCorner(host.text(Field::Text3));
    const auto south = readCorner(host.text(Field::Text4));
    if (!west || !north || !east || !south) return std::nullopt;
    return Corners{*west, *north, *east, *south};
}

}  // namespace

bool tilearea(JobState& state, const Host& host) {
    state.zoom = 15;
    const auto corners = readCorners(host);
    if (!corners) return false;

    state.lon = corners->west;
    state.lat = corners->north;
    tilefromlatlon(state, state.lat, state.lon, 15);
    // Truncation towards zero, as the original integer division does.
    state.xmin = state.calcx / 8 * 8;
    state.ymin = state.calcy / 8 * 8;

    state.lon = corners->east;
    state.lat = corners->south;
    tilefromlatlon(state, state.lat, state.lon, 15);
    // The number of blocks is rounded, halves to even, not raised to whole blocks.
    const auto bx = static_cast<std::int32_t>(std::nearbyint((state.calcx - state.xmin) / 8.0));
    const auto by = static_cast<std::int32_t>(std::nearbyint((state.calcy - state.ymin) / 8.0));
    state.xmax = state.xmin + 8 * bx + 7;
    state.ymax = state.ymin + 8 * by + 7;
    return true;
}

void counttiles(JobState& state, const Host& host) {
    state.tilesleft = 0;
    state.zoom = 15;
    for (Field f : {Field::Text1, Field::Text2, Field::Text3, Field::Text4}) {
        if (host.text(f).isEmpty()) return;
    }
    if (!tilearea(state, host)) return;
    const auto strips = downloadStrips(TileArea::of(state), host.quality(), state.border);
    state.tilesleft = static_cast<std::int32_t>(std::min<std::int64_t>(countSteps(strips), INT32_MAX));
}

void recount(JobState& state, Host& host) {
    counttiles(state, host);
    host.setText(Field::Text7, countText(state.tilesleft));
}

}  // namespace ts
