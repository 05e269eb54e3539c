#include "cli/cli_app.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/gap_steps.h"
#include "cli/terminal_host.h"
#include "core/app/field_numbers.h"
#include "core/app/instance_lock.h"
#include "core/app/paths.h"
#include "core/app/season_settings.h"
#include "core/platform/curl_download.h"
#include "core/platform/process_run.h"
#include "core/platform/web_session.h"
#include "core/scenery/water_blocks.h"
#include "core/shell/area_settings.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "core/shell/startup.h"
#include "core/shell/water_settings.h"
#include "core/shell/window_handlers.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/provider_file.h"
#include "core/tiles/services.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ts {

namespace {

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

// The build's progress on a terminal: a bar of blocks redrawn in place, closed when the run ends
// so that a "Break" message starts on a line of its own.
BlockProgress blockBar() {
    if (!stderrIsTerminal()) return {};
    auto shown = std::make_shared<bool>(false);
    const auto draw = [shown](std::int64_t done, std::int64_t total) {
        const int width = 30;
        const int filled = total > 0 ? static_cast<int>(width * done / total) : width;
        std::fprintf(stderr, "\r[%s%s] %lld/%lld blocks\033[K", std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(), static_cast<long long>(done),
                     static_cast<long long>(total));
        std::fflush(stderr);
        *shown = true;
    };
    const auto close = [shown] {
        if (*shown) std::fputc('\n', stderr);
        *shown = false;
    };
    return {draw, close};
}

// What the run did, on standard output after the notices.
void printSummary(const DownloadReport& run) {
    std::printf("Tiles fetched: %d, from the cache: %d, filled from the parent: %d, missing: %d\n", run.fetched,
                run.cached, run.filled, run.missing);
    if (!run.lastFailure.isEmpty()) std::printf("Last failure: %s\n", qPrintable(run.lastFailure));
    std::fflush(stdout);
}

// Qt's image readers warn about every damaged answer (a truncated JPEG, a page that is no
// picture); the run judges those answers itself, so only Qt's errors reach the terminal.
void quietImageWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Reads the user's cookie file into the session and says how many of its cookies were not the
// services'. Returns what is wrong with the file, or nothing.
std::optional<QString> importCookies(WebSession& session, const QString& path) {
    int ignored = 0;
    if (auto problem = session.read(path, &ignored)) return problem;
    if (ignored > 0) {
        std::fprintf(stderr, "%s: %d cookies of other sites ignored\n", qPrintable(path), ignored);
    }
    return std::nullopt;
}

void warnUnsaved(WebSession& session) {
    if (const auto warning = session.takeSaveWarning()) std::fprintf(stderr, "%s\n", qPrintable(*warning));
}

int refuse(const QString& line) {
    std::fprintf(stderr, "tilescenery-cli: %s\n", qPrintable(line));
    return exitRefused;
}

// What the import refuses is refused here too: a longitude outside +-180, a latitude outside +-90,
// and corners in the wrong order, which would make an empty area. Returns the refusal.
std::optional<QString> cornersProblem(const double corner[4]) {
    const char* names[] = {"west", "north", "east", "south"};
    for (int i = 0; i < 4; ++i) {
        const double limit = i % 2 == 0 ? 180 : 90;
        if (corner[i] < -limit || corner[i] > limit) {
            return QStringLiteral("--corners: %1 %2 lies outside -%3..%3").arg(names[i]).arg(corner[i]).arg(limit);
        }
    }
    if (corner[0] >= corner[2]) {
        return QStringLiteral("--corners: west %1 must be less than east %2 (the order is W,N,E,S)")
            .arg(corner[0])
            .arg(corner[2]);
    }
    if (corner[1] <= corner[3]) {
        return QStringLiteral("--corners: north %1 must be greater than south %2 (the order is W,N,E,S)")
            .arg(corner[1])
            .arg(corner[3]);
    }
    return std::nullopt;
}

void show(const TerminalHost& host) {
    const std::pair<const char*, Field> lines[] = {
        {"west", Field::Text1},    {"north", Field::Text2}, {"east", Field::Text3},        {"south", Field::Text4},
        {"scenery", Field::Text5}, {"tiles", Field::Text7}, {"compression", Field::Text6}, {"border", Field::rand},
    };
    for (const auto& [name, field] : lines) {
        std::printf("%s=%s\n", name, qPrintable(host.text(field).trimmed()));
    }
    std::printf("high-quality=%d\nmask=%d\n", host.quality() ? 1 : 0, host.maskmodus() ? 1 : 0);
}

// maps.ini and the provider into the job state, and the window's fields as start-up leaves them.
// Returns the exit status of a refusal, or nothing.
std::optional<int> applyStartup(const CliOptions& options, const QString& basedir, JobState& state,
                                TerminalHost& host) {
    const Startup start = startup(state, basedir);
    // A provider takes the place of the service; the list of providers needs neither.
    const bool serviceNeeded = options.provider.isEmpty() && options.steps != QStringList{"providers"};
    if (start.status == Startup::Status::configError ||
        (start.status == Startup::Status::serviceNotConfigured && serviceNeeded)) {
        return refuse(start.error);
    }
    if (!options.provider.isEmpty()) {
        const ProviderChoice choice = chooseProvider(basedir, options.provider);
        if (!choice.provider) return refuse(QStringLiteral("--provider %1: %2").arg(options.provider, choice.refusal));
        state.provider = choice.provider;
    }
    if (!options.cacert.isEmpty()) state.cafile = options.cacert;
    for (const QString& notice : start.notices) std::fprintf(stderr, "tilescenery-cli: %s\n", qPrintable(notice));
    host.setText(Field::Text6, start.window.compressionText);
    host.setText(Field::Text7, QStringLiteral("0"));
    host.setText(Field::rand, start.window.borderText);
    host.setFieldEnabled(Field::rand, start.window.randEnabled);
    host.setQuality(start.window.quality);
    host.setMaskmodus(start.window.maskmodus);
    return std::nullopt;
}

// The options as the user's edits of the fields and check boxes would be, then the area, which
// like the KML import sets the resume point to the full count. Returns the exit status of a
// refusal, or nothing.
std::optional<int> applyEdits(const CliOptions& options, JobState& state, TerminalHost& host) {
    if (options.highQuality) host.setQuality(*options.highQuality);
    if (options.mask) {
        host.setMaskmodus(*options.mask);
        maskClicked(state, host, *options.mask);
    }
    if (options.border) {
        if (!host.fieldEnabled(Field::rand)) {
            // Mask mode keeps the border width at 0; say who turned it on.
            return refuse(options.mask ? QStringLiteral("--border: --mask keeps the border width at 0")
                                       : QStringLiteral("--border: maps.ini turns mask mode on (its MASK line), which "
                                                        "keeps the border width at 0; add --no-mask for a border"));
        }
        host.setText(Field::rand, *options.border);
        borderLeft(state, host);
    }
    if (state.polygonmode && state.border > 0) std::fprintf(stderr, "%s\n", qPrintable(borderIgnoredText));
    if (options.compression) {
        host.setText(Field::Text6, *options.compression);
        compressionKeyReleased(state, host);
        compressionLeft(state, host);
        // Said as for maps.ini's COMPRESSION line: a value the field keeps within its range.
        if (state.compression != options.compression->toInt()) {
            const QString notice =
                compressionKeptNotice(QStringLiteral("--compression"), *options.compression, state.compression);
            std::fprintf(stderr, "tilescenery-cli: %s\n", qPrintable(notice));
        }
    }

    // The area, which like the KML import sets the resume point to the full count.
    if (options.corners) {
        const Field corners[] = {Field::Text1, Field::Text2, Field::Text3, Field::Text4};
        double corner[4];
        for (int i = 0; i < 4; ++i) {
            const QString value = (*options.corners)[i].trimmed();
            const auto number = readCorner(value);
            if (!number) return refuse(QStringLiteral("--corners: \"%1\" is not a number").arg(value));
            corner[i] = *number;
            host.setText(corners[i], value);
        }
        if (const auto problem = cornersProblem(corner)) return refuse(*problem);
        recount(state, host);
        state.resumeat = state.tilesleft;
        host.setCommandEnabled(Command::download, true);
    }
    // A refused file has been reported through the host with its message text.
    if (!options.kml.isEmpty() && !selectKml(state, host, options.kml)) return exitRefused;
    if (options.resumeAt) {
        host.setText(Field::Text7, *options.resumeAt);
        countLeft(state, host);
    }
    return std::nullopt;
}

// The "download" step: the run as the window's button starts it, its summary, and for a run that
// does not complete the exit status (and how to go on). A run that completes with tiles missing
// sets `incomplete` and lets the later steps run. Returns an exit status that ends the
// invocation, or nothing.
std::optional<int> downloadStep(const CliOptions& options, JobState& state, TerminalHost& host, WebSession& session,
                                bool& incomplete) {
    // As the window's button: available after an import and after a cancelled run.
    if (!host.commandEnabled(Command::download)) {
        return refuse(QStringLiteral("\"download\" needs an area (--corners or a KML file), once per area"));
    }
    // A resumed run would skip, and so lose, the filled tiles before the resume point.
    if (options.refetchFilled && options.resumeAt) {
        return refuse(QStringLiteral("--refetch-filled fetches the whole area: it takes no --resume-at"));
    }
    const std::vector<Tile> refetched = options.refetchFilled ? refetchStarts(state, host) : std::vector<Tile>{};
    DownloadLimits limits;
    limits.total = std::chrono::seconds(state.net.timeout);
    CurlDownload downloader([&host] { host.yield(); }, limits, runconnections(state));
    downloader.useSession(session);
    downloader.useRules(requestrules(state));
    if (state.provider) std::printf("%s\n", qPrintable(attributionLine(*state.provider)));
    std::fflush(stdout);
    host.beginRun(state.tilesleft);
    const DownloadReport run = downloadCommand(state, host, downloader);
    host.endRun();
    warnUnsaved(session);
    if (options.refetchFilled) refetchEnded(state, refetched);
    printSummary(run);
    // A run that does not complete ends the invocation, so a later "build" step only ever
    // follows a completed download, as in the window.
    if (run.end == RunEnd::unanswered) {
        std::fprintf(stderr, "Download stopped: nobody can answer the check. To go on, run again with --resume-at %s\n",
                     qPrintable(host.text(Field::Text7).trimmed()));
        return exitRunFailed;
    }
    if (run.end == RunEnd::serviceFailed) {
        std::fprintf(stderr,
                     "Download stopped: the tile service keeps failing (%s). To go on, run again with "
                     "--resume-at %d\n",
                     qPrintable(run.cause), state.resumeat);
        return exitRunFailed;
    }
    if (run.end == RunEnd::cancelled) {
        std::fprintf(stderr, "Download cancelled. To go on, run again with --resume-at %d\n", state.resumeat);
        return exitRunFailed;
    }
    // The cause has been reported as a message.
    if (run.end == RunEnd::cacheFailed) return exitRunFailed;
    if (run.end == RunEnd::providerRefused) return exitRefused;
    if (run.end == RunEnd::certificateFailed) return exitRunFailed;
    // Later steps still run (the build paints missing tiles white, the overview shows
    // them); the exit status tells that the area is not complete.
    if (!run.whole()) {
        std::fprintf(stderr,
                     "Download incomplete: %d tiles are not in the tile cache. Run \"download\" again to "
                     "fetch them.\n",
                     run.missing);
        incomplete = true;
    }
    return std::nullopt;
}

// With water files: reads them for the area as the build will and prints how many blocks get a
// land/water mask in the form `line`. Returns the exit status of a refused water file, or nothing.
std::optional<int> waterStep(JobState& state, TerminalHost& host, const QString& line) {
    if (state.waterfiles.isEmpty()) return std::nullopt;
    std::optional<RunInputs> inputs = runinputs(state, host);
    if (!inputs) return std::nullopt;
    if (!preparewater(state, *inputs, host)) return exitRefused;
    std::printf("%s", qPrintable(line.arg(waterBlockCount(*inputs))));
    return std::nullopt;
}

// The "build" step: the build run with its progress bar and report. Returns an exit status that
// ends the invocation, or nothing.
std::optional<int> buildStep(JobState& state, TerminalHost& host) {
    // The window offers the build only after a completed download; here it takes
    // whatever the tile cache holds. A failure has been reported as the "Break" message.
    if (state.scenename.isEmpty()) {
        return refuse(QStringLiteral("\"build\" needs a scenery name: give the area as a KML file"));
    }
    QtProcessRunner runner([&host] { host.yield(); });
    BlockProgress progress = blockBar();
    progress.stopRequested = [&host] { return host.stopRequested(); };
    progress.written = [](const BuildReport& report) {
        for (const QString& line : buildReportLines(report)) std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    host.beginBuild();
    const bool built = buildCommand(state, host, runner, progress).has_value();
    host.endBuild();
    if (!built) return exitRunFailed;
    return std::nullopt;
}

}  // namespace

int runCli(const CliOptions& options, const QString& programDir) {
    // In the platform's own form once, here: every path the program writes starts with it.
    const QString basedir = QDir::toNativeSeparators(
        QDir::cleanPath(QDir(options.base.isEmpty() ? programDir : options.base).absolutePath()));

    qInstallMessageHandler(quietImageWarnings);
    InstanceLock lock(basedir);
    if (!lock.acquired()) return refuse(QStringLiteral("Another copy of TileScenery is running on %1").arg(basedir));

    JobState state;
    TerminalHost host(state);
    if (const auto refused = applyStartup(options, basedir, state, host)) return *refused;

    // The session with the tile services, which a cookie file of the user's browser joins: only
    // the services' cookies, the user's bank and mail stay out.
    // A provider's own hosts keep theirs as well.
    WebSession session(Paths(basedir).cookieFile(),
                       serviceSites() + (state.provider ? providerHosts(*state.provider) : QStringList{}));
    if (!options.cookies.isEmpty()) {
        if (const auto problem = importCookies(session, options.cookies)) return refuse(*problem);
        warnUnsaved(session);
    }
    host.setCheckHandover({session.file(), options.cookies, [&session, &options]() -> std::optional<QString> {
                               // The user may have put the cookies into either file: both are read,
                               // and what is wrong with each is said.
                               QStringList problems;
                               if (QFile::exists(session.file())) {
                                   if (auto problem = session.read(session.file())) problems << *problem;
                               }
                               if (!options.cookies.isEmpty()) {
                                   if (auto problem = importCookies(session, options.cookies)) problems << *problem;
                               }
                               if (problems.isEmpty()) return std::nullopt;
                               return problems.join('\n');
                           }});
    if (options.connections) state.connections = static_cast<std::int16_t>(*options.connections);
    if (options.polygon) state.polygonmode = *options.polygon;
    if (options.feather) state.feather = static_cast<std::int16_t>(*options.feather);
    if (options.seasons) readSeasonList(*options.seasons, state.seasons);  // checked by the parser
    if (options.night) state.seasons.night = true;
    // --water takes the place of maps.ini's WATER lines; its files are named from the current directory.
    if (!options.water.isEmpty()) {
        state.waterfiles.clear();
        for (const QString& file : options.water) state.waterfiles << QDir::cleanPath(QDir().absoluteFilePath(file));
    }
    if (options.waterFeather) state.waterfeather = static_cast<std::int16_t>(*options.waterFeather);
    if (options.timeout) state.net.timeout = *options.timeout;
    if (options.rate) state.net.rate = *options.rate;

    if (const auto refused = applyEdits(options, state, host)) return *refused;

    // A run of more tiles than the count holds is refused before any request.
    if (const std::int64_t tiles = fulltilecount(state, host); tiles > INT32_MAX) {
        return refuse(QStringLiteral("the area with border width %1 has %2 tiles, more than a run can take (%3): "
                                     "choose a smaller border or area")
                          .arg(state.border)
                          .arg(tiles)
                          .arg(INT32_MAX));
    }

    // Water files are read before a step writes anything: a refused one ends the invocation here,
    // not after a download.
    const QStringList writing{"download", "overview", "build"};
    if (!state.waterfiles.isEmpty() && std::any_of(options.steps.begin(), options.steps.end(),
                                                   [&](const QString& s) { return writing.contains(s); })) {
        if (std::optional<RunInputs> inputs = runinputs(state, host); inputs && !preparewater(state, *inputs, host)) {
            return exitRefused;
        }
    }

    bool incomplete = false;  // a download run ended with tiles missing from the cache
    for (const QString& step : options.steps) {
        if (step == "count") {
            std::printf("%d\n", state.tilesleft);
            if (const auto status = waterStep(state, host, QStringLiteral("Blocks with a water mask: %1\n"))) {
                return *status;
            }
        } else if (step == "show") {
            show(host);
            if (const auto status = waterStep(state, host, QStringLiteral("water-blocks=%1\n"))) return *status;
        } else if (step == "providers") {
            for (const ProviderRead& read : readProviderDir(Paths(basedir).providersDir())) {
                std::printf("%s\n", qPrintable(providerListLine(read)));
            }
        } else if (step == "download") {
            if (const auto status = downloadStep(options, state, host, session, incomplete)) return *status;
        } else if (step == "overview") {
            if (const int status = overviewStep(state, host); status != exitOk) return status;
        } else if (step == "clean") {
            deletetemp(state);
            std::printf("Deleted the build's working files (*.bmp, *.inf, *.pnm, *.tif) in %s\n",
                        qPrintable(Paths(basedir).tempDir()));
        } else if (step == "build") {
            if (const auto status = buildStep(state, host)) return *status;
        }
    }
    return incomplete ? exitRunFailed : exitOk;
}

}  // namespace ts
