#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ts {

// The command line of tilescenery-cli:
//   tilescenery-cli [--base DIR] [--corners W,N,E,S] [--high-quality|--normal-quality]
//                   [--mask|--no-mask] [--border N] [--compression N] [--resume-at N]
//                   [--connections N] [--timeout SECONDS] [--rate N] [--cookies FILE] [--refetch-filled]
//                   [--polygon|--box] [--feather N] [--provider ID] [--cacert FILE]
//                   [--seasons LIST] [--night]
//                   [--water FILE]... [--water-feather N]
//                   [AREA.kml] [STEP...]
//   tilescenery-cli --help | -h | --version
// A value may follow its option as the next argument or after "=": --border=2.
struct CliOptions {
    QString base;                        // the program directory; empty: the executable's
    std::optional<QStringList> corners;  // W, N, E, S as typed, "." as the decimal point
    std::optional<bool> highQuality;
    std::optional<bool> mask;
    std::optional<QString> border;       // digits, as typed into the border field
    std::optional<QString> compression;  // digits, as typed into the compression field
    std::optional<QString> resumeAt;     // digits, as typed into the count field
    std::optional<int> connections;      // 1..16, in place of maps.ini's CONNECTIONS
    std::optional<int> timeout;          // seconds, in place of maps.ini's TIMEOUT
    std::optional<double> rate;          // requests a second (0: no limit), in place of maps.ini's RATE
    QString cookies;                     // a Netscape cookie file read into the session
    bool refetchFilled = false;          // the download first removes the area's filled tiles
    QString provider;                    // an imagery provider of providers/ for this run
    QString cacert;                      // a file of CA certificates for HTTPS
    std::optional<bool> polygon;         // --polygon / --box, in place of maps.ini's AREA
    std::optional<int> feather;          // 0..2048, in place of maps.ini's FEATHER
    std::optional<QString> seasons;      // "winter,hardwinter", in place of maps.ini's SEASONS
    bool night = false;                  // a night picture too (maps.ini NIGHT=1)
    QStringList water;                   // water files, in place of maps.ini's WATER lines
    std::optional<int> waterFeather;     // 0..64, in place of maps.ini's WATER_FEATHER
    QString kml;
    QStringList steps;  // count (the default), show, download, overview, build, clean, providers
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name). On bad usage returns nothing and sets error;
// without an area and without a step, the error ends with the usage text.
std::optional<CliOptions> parseCliOptions(const QStringList& arguments, QString& error);

QString cliUsage();
QString cliVersion();

}  // namespace ts
