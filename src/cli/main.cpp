/*
 * Entry point of tilescenery-cli: it parses the arguments after the program's name, answers --help
 * or --version, and otherwise hands the options and the executable's directory to runCli. A parse
 * failure prints its reason and exits with the refused status.
 */
#include <QCoreApplication>
#include <QLocale>
#include <cstdio>

#include "cli/cli_app.h"
#include "cli/cli_options.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Numbers on the command line and in its output use "." whatever the user's region.
    QLocale::setDefault(QLocale::c());

    QString error;
    const auto options = ts::parseCliOptions(app.arguments().mid(1), error);
    if (!options) {
        std::fprintf(stderr, "tilescenery-cli: %s\n", qPrintable(error));
        return ts::exitRefused;
    }
    // Help is checked before version, so giving both prints only the help, and no step runs.
    if (options->help) {
        std::fputs(qPrintable(ts::cliUsage()), stdout);
        return ts::exitOk;
    }
    if (options->version) {
        std::fputs(qPrintable(ts::cliVersion()), stdout);
        return ts::exitOk;
    }
    return ts::runCli(*options, QCoreApplication::applicationDirPath());
}
