/*
 * Gathers a run's inputs from the window's fields and the job state. readcorners parses the corner
 * fields, and polygonRun checks that the imported rings still match those fields. runinputs
 * combines both into a RunInputs, swapping in the polygon's area and tiles when the run is a
 * polygon run. counttiles, fulltilecount and recount derive tile counts from those inputs.
 */
#include "core/shell/run_inputs.h"

#include <algorithm>

#include "core/app/field_numbers.h"
#include "core/geo/tile_steps.h"

namespace ts {

namespace {

constexpr Field cornerFields[] = {Field::Text1, Field::Text2, Field::Text3, Field::Text4};

// True when any one of the four fields is empty.
bool cornerFieldEmpty(const Window& window) {
    return std::any_of(std::begin(cornerFields), std::end(cornerFields),
                       [&window](Field f) { return window.text(f).isEmpty(); });
}

}  // namespace

std::optional<Corners> readcorners(const Window& window) {
    const auto west = readCorner(window.text(Field::Text1));
    const auto north = readCorner(window.text(Field::Text2));
    const auto east = readCorner(window.text(Field::Text3));
    const auto south = readCorner(window.text(Field::Text4));
    // Any unreadable corner makes the whole area unreadable.
    if (!west || !north || !east || !south) return std::nullopt;
    return Corners{*west, *north, *east, *south};
}

bool polygonRun(const JobState& state, const Window& window) {
    if (!state.polygonmode || state.area.empty() || state.areacorners.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        // Texts are compared exactly: any edit to a corner field, even one that keeps the same
        // number, turns the run back into a box run.
        if (window.text(cornerFields[i]) != state.areacorners[i]) return false;
    }
    return true;
}

std::optional<RunInputs> runinputs(const JobState& state, const Window& window) {
    const auto corners = readcorners(window);
    if (!corners) return std::nullopt;
    RunInputs inputs;
    inputs.area = tilearea(*corners);
    inputs.highQuality = window.quality();
    inputs.border = state.border;
    if (polygonRun(state, window)) {
        const PolygonRun run = polygonrun(state.area, inputs.highQuality, state.feather);
        inputs.area = run.area;
        // The polygon's feathered edge replaces the border, which is forced to 0.
        inputs.border = 0;
        inputs.polygon = run.tiles;
        inputs.rings = state.area;
    }
    inputs.scenename = state.scenename;
    inputs.compression = state.compression;
    inputs.deltaLatPixel = state.deltalatpixel;
    inputs.maskMode = window.maskmodus();
    inputs.seasons = state.seasons;
    inputs.provider = state.provider;
    inputs.net = state.net;
    return inputs;
}

void counttiles(JobState& state, const Window& window) {
    state.tilesleft = 0;
    // Reset first, so every early return leaves the count at 0.
    if (cornerFieldEmpty(window)) return;
    const auto inputs = runinputs(state, window);
    if (!inputs) return;
    // A polygon run counts its tiles; a box run counts the steps of its download strips.
    const std::int64_t steps = inputs->polygon
                                   ? inputs->polygon->count()
                                   : countSteps(downloadStrips(inputs->area, inputs->highQuality, inputs->border));
    // Clamped to the 32-bit field: 3 000 000 000 steps show as 2147483647.
    state.tilesleft = static_cast<std::int32_t>(std::min<std::int64_t>(steps, INT32_MAX));
}

std::int64_t fulltilecount(const JobState& state, const Window& window) {
    if (cornerFieldEmpty(window)) return 0;
    const auto inputs = runinputs(state, window);
    if (!inputs) return 0;
    // Unlike counttiles, this always counts strips, even in a polygon run, where the area is the
    // polygon's and the border 0.
    return countSteps(downloadStrips(inputs->area, inputs->highQuality, inputs->border));
}

void recount(JobState& state, Window& window) {
    counttiles(state, window);
    // Text7 always shows the clamped count.
    window.setText(Field::Text7, countText(state.tilesleft));
}

}  // namespace ts
