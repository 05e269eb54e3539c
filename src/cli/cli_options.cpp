#include "cli/cli_options.h"

#include <QFileInfo>
#include <utility>

#include "core/shell/area_settings.h"
#include "core/shell/startup.h"

namespace ts {

namespace {

bool isDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

const QStringList knownSteps{"count", "show", "download", "overview", "build", "clean", "providers"};

}  // namespace

QString cliUsage() {
    return QStringLiteral(
        "Usage: tilescenery-cli [--base DIR] [--corners W,N,E,S] [--high-quality|--normal-quality]\n"
        "                       [--mask|--no-mask] [--border N] [--compression N] [--resume-at N]\n"
        "                       [--connections N] [--timeout SECONDS] [--rate N] [--cookies FILE]\n"
        "                       [--refetch-filled] [--polygon|--box] [--feather N]\n"
        "                       [--provider ID] [--cacert FILE] [AREA.kml] [STEP...]\n"
        "       tilescenery-cli --help | -h | --version\n"
        "\n"
        "Turns aerial imagery from a web tile service into photo-scenery sources, as the desktop\n"
        "program does, without a window.\n"
        "\n"
        "  --base DIR          program directory (default: the directory of this program); it holds\n"
        "                      maps.ini, source/, Iview/ and bin/ as the built dist folder does (copy\n"
        "                      build/dist without CMake's files), and gets TilesCache/, BGLCache/ and temp/\n"
        "  --corners W,N,E,S   the area's corners in degrees: west, north, east, south\n"
        "  --high-quality      main area at zoom 16 (--normal-quality: zoom 15)\n"
        "  --mask              blend masks for the blocks, no border (--no-mask: off)\n"
        "  --border N          border width: a zoom-14 frame and N + 1 zoom-13 rings\n"
        "  --compression N     compression quality, kept within 50..100\n"
        "  --resume-at N       resume a cancelled download at this count of tiles left\n"
        "  --connections N     transfers in flight during a download, 1..16 (maps.ini: CONNECTIONS)\n"
        "  --timeout SECONDS   the longest one tile transfer may take, 1..3600 (maps.ini: TIMEOUT;\n"
        "                      default 60)\n"
        "  --rate N            tile requests a second for the whole download, 0 for no limit\n"
        "                      (maps.ini: RATE; default 8)\n"
        "  --cookies FILE      read a Netscape cookie file (as browsers export it) into the session;\n"
        "                      read again when Enter is pressed at a human check\n"
        "  --refetch-filled    the download first removes the tiles that were filled from their\n"
        "                      parent tile (listed in TilesCache/filled_tiles.txt) to fetch them again\n"
        "  --provider ID       download from the imagery provider providers/ID.json for this run\n"
        "                      (maps.ini: PROVIDER=ID); its tiles go to TilesCache/ID/\n"
        "  --cacert FILE       verify HTTPS servers against the CA certificates in FILE\n"
        "                      (maps.ini: CAFILE=; environment: CURL_CA_BUNDLE)\n"
        "  --polygon           the area is the KML file's polygons with a feathered edge, not its\n"
        "                      box; no border (--box: the box; maps.ini: AREA=polygon|box)\n"
        "  --feather N         the feathered edge's width in pixels of the main zoom, 0..2048\n"
        "                      (maps.ini: FEATHER, default 128)\n"
        "  -h, --help          print this help and exit\n"
        "  --version           print the program's version and exit\n"
        "  AREA.kml            import the area and the scenery name from a KML file (its name ends\n"
        "                      in .kml)\n"
        "\n"
        "An option's value may follow it as the next argument or after \"=\":\n"
        "  --corners -122.2,37.5,-122.1,37.4  is  --corners=-122.2,37.5,-122.1,37.4\n"
        "\n"
        "Steps, run in the order given:\n"
        "  count      print the tile count (the default)\n"
        "  show       print the main window's fields and check boxes\n"
        "  download   download the tiles into the tile cache\n"
        "  overview   draw the area's tiles from the cache into NAME_overview.png: missing tiles\n"
        "             red, tiles filled from their parent tile yellow\n"
        "  build      build the bitmaps, control files, batch file and exclusion file, and say\n"
        "             what was written and which tiles were painted white; Ctrl-C stops it after\n"
        "             the block in work\n"
        "  clean      delete the build's working files in temp/ (\"Delete Temp-Directory\")\n"
        "  providers  list the imagery providers of providers/: id, name, type, zoom range and\n"
        "             licence URL, or why a file is refused\n"
        "\n"
        "Exit status: 0 on success, 1 when a run fails, 2 for bad usage or refused input.\n");
}

QString cliVersion() { return QString::fromLatin1("tilescenery-cli " TS_VERSION "\n"); }

std::optional<CliOptions> parseCliOptions(const QStringList& arguments, QString& error) {
    CliOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // An option's value follows it as the next argument or after "=" in the same one
        // ("--corners=-122.2,37.5,-122.1,37.4"); `arg` is the option's name either way.
        QString arg = arguments[i];
        std::optional<QString> attached;
        if (arg.startsWith("--") && arg.contains('=')) {
            attached = arg.section('=', 1);
            arg = arg.section('=', 0, 0);
        }
        const auto value = [&]() -> std::optional<QString> {
            if (attached) return std::exchange(attached, std::nullopt);
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            return arguments[++i];
        };
        const auto digits = [&]() -> std::optional<QString> {
            auto text = value();
            if (text && !isDigits(*text)) {
                error = QStringLiteral("%1 takes a whole number of digits, not \"%2\"").arg(arg, *text);
                return std::nullopt;
            }
            return text;
        };

        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--base") {
            auto dir = value();
            if (!dir) return std::nullopt;
            options.base = *dir;
        } else if (arg == "--corners") {
            auto text = value();
            if (!text) return std::nullopt;
            const QStringList parts = text->split(',');
            if (parts.size() != 4) {
                error = QStringLiteral("--corners takes four numbers W,N,E,S, not \"%1\"").arg(*text);
                return std::nullopt;
            }
            options.corners = parts;
        } else if (arg == "--high-quality" || arg == "--normal-quality") {
            options.highQuality = arg == "--high-quality";
        } else if (arg == "--refetch-filled") {
            options.refetchFilled = true;
        } else if (arg == "--polygon" || arg == "--box") {
            options.polygon = arg == "--polygon";
        } else if (arg == "--feather") {
            auto number = digits();
            if (!number) return std::nullopt;
            const auto feather = number->size() <= 4 ? featherValue(*number) : std::nullopt;
            if (!feather) {
                error = QStringLiteral("--feather takes a number 0..%1, not \"%2\"").arg(maxFeather).arg(*number);
                return std::nullopt;
            }
            options.feather = *feather;
        } else if (arg == "--mask" || arg == "--no-mask") {
            options.mask = arg == "--mask";
        } else if (arg == "--border" || arg == "--compression" || arg == "--resume-at") {
            auto number = digits();
            if (!number) return std::nullopt;
            (arg == "--border"        ? options.border
             : arg == "--compression" ? options.compression
                                      : options.resumeAt) = *number;
        } else if (arg == "--connections") {
            auto number = digits();
            if (!number) return std::nullopt;
            const int connections = number->toInt();
            if (number->size() > 2 || connections < 1 || connections > maxConnections) {
                error =
                    QStringLiteral("--connections takes a number 1..%1, not \"%2\"").arg(maxConnections).arg(*number);
                return std::nullopt;
            }
            options.connections = connections;
        } else if (arg == "--provider" || arg == "--cacert") {
            auto text = value();
            if (!text) return std::nullopt;
            if (text->isEmpty()) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            (arg == "--provider" ? options.provider : options.cacert) = *text;
        } else if (arg == "--timeout") {
            auto text = value();
            if (!text) return std::nullopt;
            options.timeout = readTimeout(*text);
            if (!options.timeout) {
                error = QStringLiteral("--timeout takes whole seconds 1..%1, not \"%2\"").arg(maxTimeout).arg(*text);
                return std::nullopt;
            }
        } else if (arg == "--rate") {
            auto text = value();
            if (!text) return std::nullopt;
            options.rate = readRate(*text);
            if (!options.rate) {
                error = QStringLiteral("--rate takes requests a second 0..%1 (0: no limit), not \"%2\"")
                            .arg(maxRate)
                            .arg(*text);
                return std::nullopt;
            }
        } else if (arg == "--cookies") {
            auto file = value();
            if (!file) return std::nullopt;
            options.cookies = *file;
        } else if (arg.startsWith("--")) {
            error = QStringLiteral("unknown option %1").arg(arg);
            return std::nullopt;
        } else if (knownSteps.contains(arg)) {
            options.steps << arg;
        } else if (arg.endsWith(".kml", Qt::CaseInsensitive) && options.kml.isEmpty() && options.steps.isEmpty()) {
            options.kml = arg;
        } else if (QFileInfo::exists(arg)) {
            error = QStringLiteral("\"%1\" is no step, and an area file's name ends in .kml").arg(arg);
            return std::nullopt;
        } else {
            error = QStringLiteral("unknown step \"%1\" (steps: %2)").arg(arg, knownSteps.join(", "));
            return std::nullopt;
        }
        // A value after "=" that the option did not take: a switch such as --mask has none.
        if (attached) {
            error = QStringLiteral("%1 takes no value").arg(arg);
            return std::nullopt;
        }
    }
    if (options.corners && !options.kml.isEmpty()) {
        error = QStringLiteral("give the area either with --corners or as a KML file, not both");
        return std::nullopt;
    }
    // Nothing to do at all: say how the program is used rather than count an empty area.
    if (options.steps.isEmpty() && !options.corners && options.kml.isEmpty() && !options.help && !options.version) {
        error = QStringLiteral("give an area (--corners W,N,E,S or AREA.kml) or a step\n\n") + cliUsage();
        return std::nullopt;
    }
    if (options.steps.isEmpty()) options.steps << "count";
    return options;
}

}  // namespace ts
