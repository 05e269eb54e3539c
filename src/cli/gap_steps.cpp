/*
 * Runs the "overview" step and the two calls around a download with --refetch-filled, all against
 * the tile cache that state.basedir and providerid(state) select. The area always comes from
 * runinputs. refetchStarts must run before the download, and its returned tiles go to refetchEnded
 * afterwards, which reports how they came back.
 */
#include "cli/gap_steps.h"

#include <QDir>
#include <QImageWriter>
#include <cstdio>

#include "cli/cli_app.h"
#include "core/app/paths.h"
#include "core/shell/run_inputs.h"
#include "core/shell/water_settings.h"
#include "core/tiles/overview.h"
#include "core/tiles/refetch_filled.h"

namespace ts {

int overviewStep(JobState& state, TerminalHost& host) {
    std::optional<RunInputs> inputs = runinputs(state, host);
    // No inputs means no usable area; the status is the one for refused input, not for a failed
    // run.
    if (!inputs) {
        std::fprintf(stderr, "tilescenery-cli: \"overview\" needs an area (--corners or a KML file)\n");
        return exitRefused;
    }
    // A refusal of the water files gives the same refused status as a missing area.
    if (!preparewater(state, *inputs, host)) return exitRefused;
    const Overview overview = areaoverview(TileCache(state.basedir, providerid(state)), *inputs);
    const QString file = Paths(state.basedir).overviewFile(state.scenename);
    QImageWriter writer(file, "PNG");
    // A write failure is a failed run (status 1), unlike a refused input (status 2).
    if (!writer.write(overview.picture)) {
        std::fprintf(stderr, "tilescenery-cli: The overview could not be written to %s: %s\n",
                     qPrintable(QDir::toNativeSeparators(file)), qPrintable(writer.errorString()));
        return exitRunFailed;
    }
    std::printf("%s\nOverview: %s\n", qPrintable(overviewLegend(overview.counts)),
                qPrintable(QDir::toNativeSeparators(file)));
    return exitOk;
}

std::vector<Tile> refetchStarts(JobState& state, const TerminalHost& host) {
    // Nothing is removed while a corner field holds no number.
    const std::optional<RunInputs> inputs = runinputs(state, host);
    // Without an area nothing is removed, and the count printed below is 0.
    std::vector<Tile> removed =
        inputs ? refetchfilled(TileCache(state.basedir, providerid(state)), *inputs) : std::vector<Tile>{};
    std::printf("Filled tiles to fetch again: %zu\n", removed.size());
    // Flushed so the count shows before the download's own output.
    std::fflush(stdout);
    return removed;
}

void refetchEnded(const JobState& state, const std::vector<Tile>& removed) {
    std::printf("%s\n",
                qPrintable(refetchSummary(refetchOutcome(TileCache(state.basedir, providerid(state)), removed))));
}

}  // namespace ts
