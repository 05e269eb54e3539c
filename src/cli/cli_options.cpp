/*
 * Turns the program's argument list into a CliOptions and builds the help text, both from one
 * static table of options. parseCliOptions splits a "--name=value" argument, looks the name up in
 * the table, and fetches the value as the entry's Takes asks: nothing, the attached or next
 * argument, or that text checked for digits. It then calls the entry's apply function, which
 * stores the value or returns why it is refused. An argument that names no option is a step, or
 * the area's KML file when it comes before any step. cliUsage walks the same table for the
 * synopsis and the option list, so an entry added there is both parsed and listed.
 */
#include "cli/cli_options.h"

#include <QFileInfo>
#include <utility>
#include <vector>

#include "core/app/season_settings.h"
#include "core/shell/area_settings.h"
#include "core/shell/startup.h"
#include "core/shell/water_settings.h"

namespace ts {

namespace {

// True only for a non-empty run of the characters 0..9; a sign, space or decimal point fails, so
// "-1" and "2.5" are refused before any apply function sees them.
bool isDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Names a bare argument may give; each match is appended to the steps in the order typed, repeats
// included.
const QStringList knownSteps{"count", "show", "download", "overview", "build", "clean", "providers"};

// How an option takes its value: none (a switch), any text, or digits only.
enum class Takes { nothing, text, digits };

// One option of the command line: the parser and the usage text are both made from the table.
struct CliOption {
    // Matched exactly by findOption, so "--Mask" is unknown; cliUsage shows a two-character second
    // name first, as in "-h, --help".
    QStringList names;  // the first is the one the synopsis and the help show
    QString valueName;  // "N", "DIR"; empty for a switch
    Takes takes = Takes::nothing;
    QString synopsis;  // the synopsis' entry; empty: described by the entry before it
    QString help;      // the help's lines after the name, joined by "\n"; empty: not listed
    // Stores the option; returns why its value is refused.
    std::optional<QString> (*apply)(CliOptions& options, const QString& name, const QString& value);
};

using Refusal = std::optional<QString>;

// A function-local static built on the first call, so the pointers findOption returns stay valid;
// the order of entries is the order of the synopsis and of the help list.
const std::vector<CliOption>& cliOptionTable() {
    static const std::vector<CliOption> table{
        {{"--base"},
         "DIR",
         Takes::text,
         "[--base DIR]",
         "program directory (default: the directory of this program); it holds\n"
         "maps.ini, source/, Iview/ and bin/ as the built dist folder does (copy\n"
         "build/dist without CMake's files), and gets TilesCache/, BGLCache/ and temp/",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // Stored as typed, with no check here; "--base=" stores an empty text.
             o.base = v;
             return std::nullopt;
         }},
        {{"--corners"},
         "W,N,E,S",
         Takes::text,
         "[--corners W,N,E,S]",
         "the area's corners in degrees: west, north, east, south",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // Only the count of parts is checked here: "1,2,3" is refused, while each part's text
             // is stored as typed; a later --corners replaces an earlier one.
             const QStringList parts = v.split(',');
             if (parts.size() != 4) return QStringLiteral("--corners takes four numbers W,N,E,S, not \"%1\"").arg(v);
             o.corners = parts;
             return std::nullopt;
         }},
        {{"--high-quality", "--normal-quality"},
         {},
         Takes::nothing,
         "[--high-quality|--normal-quality]",
         "main area at zoom 16 (--normal-quality: zoom 15)",
         [](CliOptions& o, const QString& name, const QString&) -> Refusal {
             // Both names share this entry and the name decides the value, so of "--high-quality
             // --normal-quality" the last one given wins.
             o.highQuality = name == "--high-quality";
             return std::nullopt;
         }},
        {{"--mask", "--no-mask"},
         {},
         Takes::nothing,
         "[--mask|--no-mask]",
         "blend masks for the blocks, no border (--no-mask: off)",
         [](CliOptions& o, const QString& name, const QString&) -> Refusal {
             // As with quality, the last of --mask and --no-mask on the line decides.
             o.mask = name == "--mask";
             return std::nullopt;
         }},
        {{"--border"},
         "N",
         Takes::digits,
         "[--border N]",
         "border width: a zoom-14 frame and N + 1 zoom-13 rings",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // The parser has already refused anything but digits; the text is stored as typed,
             // with no range applied here.
             o.border = v;
             return std::nullopt;
         }},
        {{"--compression"},
         "N",
         Takes::digits,
         "[--compression N]",
         "compression quality, kept within 50..100",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // Only digits are checked here; the 50..100 bound named in the help is not applied by
             // this function.
             o.compression = v;
             return std::nullopt;
         }},
        {{"--resume-at"},
         "N",
         Takes::digits,
         "[--resume-at N]",
         "resume a cancelled download at this count of tiles left",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             o.resumeAt = v;
             return std::nullopt;
         }},
        {{"--connections"},
         "N",
         Takes::digits,
         "[--connections N]",
         "transfers in flight during a download, 1..16 (maps.ini: CONNECTIONS)",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // v holds only digits, but a long run could overflow toInt, so the size test refuses
             // more than two digits first: "016" is refused though its value is 16, and "0" fails
             // the lower bound.
             const int connections = v.toInt();
             if (v.size() > 2 || connections < 1 || connections > maxConnections) {
                 return QStringLiteral("--connections takes a number 1..%1, not \"%2\"").arg(maxConnections).arg(v);
             }
             o.connections = connections;
             return std::nullopt;
         }},
        {{"--timeout"},
         "SECONDS",
         Takes::text,
         "[--timeout SECONDS]",
         "the longest one tile transfer may take, 1..3600 (maps.ini: TIMEOUT;\ndefault 60)",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // Takes::text, so the parser checks nothing; readTimeout alone decides, and an empty
             // result is the refusal.
             o.timeout = readTimeout(v);
             if (!o.timeout)
                 return QStringLiteral("--timeout takes whole seconds 1..%1, not \"%2\"").arg(maxTimeout).arg(v);
             return std::nullopt;
         }},
        {{"--rate"},
         "N",
         Takes::text,
         "[--rate N]",
         "tile requests a second for the whole download, 0 for no limit\n(maps.ini: RATE; default 8)",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // Parsed by readRate into a double; its empty result refuses the value, with the
             // range and the "0: no limit" meaning in the message.
             o.rate = readRate(v);
             if (!o.rate) {
                 return QStringLiteral("--rate takes requests a second 0..%1 (0: no limit), not \"%2\"")
                     .arg(maxRate)
                     .arg(v);
             }
             return std::nullopt;
         }},
        {{"--cookies"},
         "FILE",
         Takes::text,
         "[--cookies FILE]",
         "read a Netscape cookie file (as browsers export it) into the session;\n"
         "read again when Enter is pressed at a human check",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // Only the file's name is kept; nothing here checks that it exists.
             o.cookies = v;
             return std::nullopt;
         }},
        {{"--refetch-filled"},
         {},
         Takes::nothing,
         "[--refetch-filled]",
         "the download first removes the tiles that were filled from their\n"
         "parent tile (listed in TilesCache/filled_tiles.txt) to fetch them again",
         [](CliOptions& o, const QString&, const QString&) -> Refusal {
             // A switch; giving it twice changes nothing.
             o.refetchFilled = true;
             return std::nullopt;
         }},
        {{"--provider"},
         "ID",
         Takes::text,
         "[--provider ID]",
         "download from the imagery provider providers/ID.json for this run\n"
         "(maps.ini: PROVIDER=ID); its tiles go to TilesCache/ID/",
         [](CliOptions& o, const QString& name, const QString& v) -> Refusal {
             // An empty value can come as "--provider=" or as an empty next argument; both are
             // refused here.
             if (v.isEmpty()) return QStringLiteral("%1 needs a value").arg(name);
             o.provider = v;
             return std::nullopt;
         }},
        {{"--cacert"},
         "FILE",
         Takes::text,
         "[--cacert FILE]",
         "verify HTTPS servers against the CA certificates in FILE\n"
         "(maps.ini: CAFILE=; environment: CURL_CA_BUNDLE)",
         [](CliOptions& o, const QString& name, const QString& v) -> Refusal {
             // Same rule as --provider: an empty file name is refused.
             if (v.isEmpty()) return QStringLiteral("%1 needs a value").arg(name);
             o.cacert = v;
             return std::nullopt;
         }},
        {{"--polygon", "--box"},
         {},
         Takes::nothing,
         "[--polygon|--box]",
         "the area is the KML file's polygons with a feathered edge, not its\n"
         "box; no border (--box: the box; maps.ini: AREA=polygon|box)",
         [](CliOptions& o, const QString& name, const QString&) -> Refusal {
             // The last of --polygon and --box given wins.
             o.polygon = name == "--polygon";
             return std::nullopt;
         }},
        {{"--feather"},
         "N",
         Takes::digits,
         "[--feather N]",
         "the feathered edge's width in pixels of the main zoom, 0..2048\n(maps.ini: FEATHER, default 128)",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // featherValue sees at most four digits; "00128" is refused by its length alone,
             // before its value is read.
             const auto feather = v.size() <= 4 ? featherValue(v) : std::nullopt;
             if (!feather) return QStringLiteral("--feather takes a number 0..%1, not \"%2\"").arg(maxFeather).arg(v);
             o.feather = *feather;
             return std::nullopt;
         }},
        {{"--water"},
         "FILE",
         Takes::text,
         "[--water FILE]...",
         "water polygons from FILE (.kml, .geojson, .osm, .osm.pbf), repeatable:\n"
         "blocks they reach get a land/water mask (maps.ini: WATER=; default none)",
         [](CliOptions& o, const QString& name, const QString& v) -> Refusal {
             if (v.isEmpty()) return QStringLiteral("%1 needs a file").arg(name);
             // Appends, so each --water adds one more file in the order given.
             o.water << v;
             return std::nullopt;
         }},
        {{"--water-feather"},
         "N",
         Takes::digits,
         "[--water-feather N]",
         "the shore's width in pixels of the main zoom, 0..64\n(maps.ini: WATER_FEATHER, default 4)",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // At most two digits reach waterFeatherValue; "004" is refused by its length.
             const auto feather = v.size() <= 2 ? waterFeatherValue(v) : std::nullopt;
             if (!feather)
                 return QStringLiteral("--water-feather takes a number 0..%1, not \"%2\"").arg(maxWaterFeather).arg(v);
             o.waterFeather = *feather;
             return std::nullopt;
         }},
        {{"--seasons"},
         "LIST",
         Takes::text,
         "[--seasons LIST]",
         "give every block pictures of these seasons from its summer photo:\n"
         "spring,fall,winter,hardwinter, any of them, or none (maps.ini: SEASONS=);\n"
         "each shows its months, by the block's hemisphere; the summer photo the rest",
         [](CliOptions& o, const QString&, const QString& v) -> Refusal {
             // The list is parsed into a throwaway SeasonSettings only to find a fault; the text
             // as typed is what is stored.
             SeasonSettings seasons;
             if (auto fault = readSeasonList(v, seasons)) return QStringLiteral("--seasons: %1").arg(*fault);
             o.seasons = v;
             return std::nullopt;
         }},
        {{"--night"},
         {},
         Takes::nothing,
         "[--night]",
         "give every block a night picture too (maps.ini: NIGHT=1)",
         [](CliOptions& o, const QString&, const QString&) -> Refusal {
             // A switch with no opposite name; once given, it stays on for the run.
             o.night = true;
             return std::nullopt;
         }},
        {{"--help", "-h"},
         {},
         Takes::nothing,
         {},
         "print this help and exit",
         [](CliOptions& o, const QString&, const QString&) -> Refusal {
             // No synopsis entry: the usage's second line names --help and -h instead; main acts
             // on the flag before any step.
             o.help = true;
             return std::nullopt;
         }},
        {{"--version"},
         {},
         Takes::nothing,
         {},
         "print the program's version and exit",
         [](CliOptions& o, const QString&, const QString&) -> Refusal {
             // Like --help, kept out of the synopsis and handled by main before runCli.
             o.version = true;
             return std::nullopt;
         }},
    };
    return table;
}

// A linear search of the table; the first entry whose names include the exact text wins, and
// nullptr means no option.
const CliOption* findOption(const QString& name) {
    for (const CliOption& option : cliOptionTable()) {
        if (option.names.contains(name)) return &option;
    }
    return nullptr;
}

// An entry of the help's list: the name (and value) in a column of 20, then the lines of help.
QString helpEntry(const QString& label, const QString& help) {
    // Two spaces plus a 20-wide label put the help at column 22, and the same 22 spaces indent its
    // later lines.
    const QString indent(22, QLatin1Char(' '));
    QString text = QStringLiteral("  ") + label.leftJustified(20);
    // leftJustified does not cut a longer label, so one of 20 or more characters gets a space to
    // keep it apart from its help.
    if (label.size() >= 20) text += QLatin1Char(' ');
    // Each "\n" in the help becomes a line break plus the indent: a two-line help prints its
    // second line under the first.
    text += help.split(QLatin1Char('\n')).join(QLatin1Char('\n') + indent);
    return text + QLatin1Char('\n');
}

// The synopsis' entries in lines of at most 90 columns after "Usage: tilescenery-cli".
QString synopsis() {
    // "Usage: tilescenery-cli" is 22 characters, so wrapped lines start under the first entry.
    const QString head = QStringLiteral("Usage: tilescenery-cli");
    const QString indent(head.size(), QLatin1Char(' '));
    QStringList entries;
    for (const CliOption& option : cliOptionTable()) {
        if (!option.synopsis.isEmpty()) entries << option.synopsis;
    }
    // The positional arguments come last, after every option's entry.
    entries << QStringLiteral("[AREA.kml]") << QStringLiteral("[STEP...]");
    QString text = head;
    int column = static_cast<int>(head.size());
    for (const QString& entry : entries) {
        // Each entry costs a space plus its length: after the head, "[--base DIR]" brings the
        // column from 22 to 35. An entry that would pass column 90 starts a new line; one longer
        // than 68 characters still exceeds 90 on its own line.
        if (column + 1 + entry.size() > 90) {
            text += QLatin1Char('\n') + indent;
            column = static_cast<int>(indent.size());
        }
        text += QLatin1Char(' ') + entry;
        column += 1 + static_cast<int>(entry.size());
    }
    return text + QLatin1Char('\n');
}

}  // namespace

QString cliUsage() {
    QString options;
    for (const CliOption& option : cliOptionTable()) {
        // An entry without help text is left out of the list, though it is still parsed.
        if (option.help.isEmpty()) continue;
        // Only a two-character second name is shown first: {"--help","-h"} gives "-h, --help",
        // while "--normal-quality" is too long, so that entry lists "--high-quality" alone.
        QString label = option.names.size() > 1 && option.names[1].size() == 2
                            ? option.names[1] + QStringLiteral(", ") + option.names[0]  // "-h, --help"
                            : option.names[0];
        if (!option.valueName.isEmpty()) label += QLatin1Char(' ') + option.valueName;
        options += helpEntry(label, option.help);
    }
    options +=
        helpEntry(QStringLiteral("AREA.kml"),
                  QStringLiteral("import the area and the scenery name from a KML file (its name ends\nin .kml)"));
    // The synopsis, the help/version form, a description, the table's options plus AREA.kml, then
    // the value syntax, the steps and the exit statuses.
    return synopsis() +
           QStringLiteral(
               "       tilescenery-cli --help | -h | --version\n"
               "\n"
               "Turns aerial imagery from a web tile service into photo-scenery sources, as the desktop\n"
               "program does, without a window.\n"
               "\n") +
           options +
           QStringLiteral(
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

// TS_VERSION is joined to the literal at compile time, so it must expand to a string literal.
QString cliVersion() { return QString::fromLatin1("tilescenery-cli " TS_VERSION "\n"); }

// Stops at the first bad argument; error then holds one message, and no partial options are
// returned.
std::optional<CliOptions> parseCliOptions(const QStringList& arguments, QString& error) {
    CliOptions options;
    // An index loop, because value() moves i past the argument it takes as an option's value.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // An option's value follows it as the next argument or after "=" in the same one
        // ("--corners=-122.2,37.5,-122.1,37.4"); `arg` is the option's name either way.
        QString arg = arguments[i];
        std::optional<QString> attached;
        // Only "--" names are split, at the first "=": the value keeps any later "=" signs. "-h=x"
        // is not split and is then no known name or step.
        if (arg.startsWith("--") && arg.contains('=')) {
            attached = arg.section('=', 1);
            arg = arg.section('=', 0, 0);
        }
        // An attached value is used once and cleared by exchange, so the check after the option
        // knows it was taken. Otherwise the next argument is taken whatever it holds, so "--base
        // --mask" stores "--mask" as the base.
        const auto value = [&]() -> std::optional<QString> {
            if (attached) return std::exchange(attached, std::nullopt);
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            return arguments[++i];
        };
        // A missing value keeps value()'s error; a present one must be all digits.
        const auto digits = [&]() -> std::optional<QString> {
            auto text = value();
            if (text && !isDigits(*text)) {
                error = QStringLiteral("%1 takes a whole number of digits, not \"%2\"").arg(arg, *text);
                return std::nullopt;
            }
            return text;
        };

        if (const CliOption* option = findOption(arg)) {
            // A switch gets an empty text and takes nothing, so a value attached to it stays set
            // for the check below.
            std::optional<QString> text = option->takes == Takes::nothing  ? QString()
                                          : option->takes == Takes::digits ? digits()
                                                                           : value();
            // The error was already set by value() or digits().
            if (!text) return std::nullopt;
            if (const Refusal refused = option->apply(options, arg, *text)) {
                error = *refused;
                return std::nullopt;
            }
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
    // corners is set whenever --corners was given, so both forms of the area together are refused.
    if (options.corners && !options.kml.isEmpty()) {
        error = QStringLiteral("give the area either with --corners or as a KML file, not both");
        return std::nullopt;
    }
    // Nothing to do at all: say how the program is used rather than count an empty area.
    if (options.steps.isEmpty() && !options.corners && options.kml.isEmpty() && !options.help && !options.version) {
        error = QStringLiteral("give an area (--corners W,N,E,S or AREA.kml) or a step\n\n") + cliUsage();
        return std::nullopt;
    }
    // Any area without a step gets "count"; steps given keep their typed order.
    if (options.steps.isEmpty()) options.steps << "count";
    return options;
}

}  // namespace ts
