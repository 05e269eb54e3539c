#include "core/geo/tile_area.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/app/field_numbers.h"
#include "core/geo/tile_math.h"

namespace ts {

namespace {

void writeArea(JobState& state, const TileArea& area) {
    state.xmin = area.xmin;
    state.xmax = area.xmax;
    state.ymin = area.ymin;
    state.ymax = area.ymax;
}

}  // namespace

std::optional<Corners> readcorners(const Host& host) {
    const auto west = readCorner(host.text(Field::Text1));
    const auto north = readCorner(host.text(Field::Text2));
    const auto east = readCorner(host.text(Field::Text3));
    const auto south = readCorner(host.text(Field::Text4));
    if (!west || !north || !east || !south) return std::nullopt;
    return Corners{*west, *north, *east, *south};
}

TileArea tilearea(const Corners& corners) {
    const Tile topLeft = tilefromlatlon(corners.north, corners.west, 15);
    // Truncation towards zero, as the original integer division does.
    const std::int32_t xmin = topLeft.x / 8 * 8;
    const std::int32_t ymin = topLeft.y / 8 * 8;
    const Tile bottomRight = tilefromlatlon(corners.south, corners.east, 15);
    // The number of blocks is rounded, halves to even, not raised to whole blocks.
    const auto bx = static_cast<std::int32_t>(std::nearbyint((double(bottomRight.x) - xmin) / 8.0));
    const auto by = static_cast<std::int32_t>(std::nearbyint((double(bottomRight.y) - ymin) / 8.0));
    return {xmin, xmin + 8 * bx + 7, ymin, ymin + 8 * by + 7};
}

std::optional<RunInputs> runinputs(const JobState& state, const Host& host) {
    const auto corners = readcorners(host);
    if (!corners) return std::nullopt;
    RunInputs inputs{tilearea(*corners), host.quality(), state.border, nullptr};
    if (polygonRun(state, host)) {
        const PolygonRun run = polygonrun(state.area, inputs.highQuality, state.feather);
        inputs.area = run.area;
        inputs.border = 0;
        inputs.polygon = run.tiles;
    }
    return inputs;
}

void counttiles(JobState& state, const Host& host) {
    state.tilesleft = 0;
    state.zoom = 15;
    for (Field f : {Field::Text1, Field::Text2, Field::Text3, Field::Text4}) {
        if (host.text(f).isEmpty()) return;
    }
    const auto inputs = runinputs(state, host);
    if (!inputs) return;
    writeArea(state, inputs->area);
    const auto strips = downloadStrips(inputs->area, inputs->highQuality, inputs->border);
    const std::int64_t steps = inputs->polygon ? inputs->polygon->count() : countSteps(strips);
    state.tilesleft = static_cast<std::int32_t>(std::min<std::int64_t>(steps, INT32_MAX));
}

std::int64_t fulltilecount(const JobState& state, const Host& host) {
    for (Field f : {Field::Text1, Field::Text2, Field::Text3, Field::Text4}) {
        if (host.text(f).isEmpty()) return 0;
    }
    const auto inputs = runinputs(state, host);
    if (!inputs) return 0;
    return countSteps(downloadStrips(inputs->area, inputs->highQuality, inputs->border));
}

bool tilearea(JobState& state, const Host& host) {
    state.zoom = 15;
    const auto corners = readcorners(host);
    if (!corners) return false;
    writeArea(state, tilearea(*corners));
    return true;
}

void recount(JobState& state, Host& host) {
    counttiles(state, host);
    host.setText(Field::Text7, countText(state.tilesleft));
}

}  // namespace ts
