#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/app/instance_lock.h"
#include "gui/form1.h"

namespace {

// Printed before any window system is asked for, so that it works in a terminal without a display.
constexpr char usage[] =
    "Usage: tilescenery [--screenshot FILE]\n"
    "The desktop program. It works on the program directory it lies in: maps.ini, the caches and\n"
    "what a build writes.\n"
    "  --screenshot FILE  save the screen with the window on it into FILE once it shows, then end\n"
    "  -h, --help         show this text\n"
    "For scripts and terminals: tilescenery-cli --help\n";

}  // namespace

// tilescenery [--screenshot FILE]
// --screenshot saves the screen with the main window on it into FILE once the window shows, then
// ends the program: a check of the layout on machines without a screenshot tool (e.g. under Xvfb).
int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display Qt's own message ends the program with an abort; this one says what to do.
    const bool platformGiven =
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        std::any_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "-platform") == 0; });
    if (!platformGiven && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs(
            "tilescenery: there is no display (DISPLAY and WAYLAND_DISPLAY are not set). In a terminal use\n"
            "tilescenery-cli; scripts/run.sh starts the window under Xvfb.\n",
            stderr);
        return 2;
    }
#endif
    // The browser of the verification window shares its drawing contexts with the windows.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TileScenery"));

    const QStringList arguments = app.arguments();
    const qsizetype screenshotAt = arguments.indexOf(QStringLiteral("--screenshot"));
    const QString screenshot = screenshotAt > 0 ? arguments.value(screenshotAt + 1) : QString();

    // In the platform's own form once, here: every path the program writes starts with it.
    const QString basedir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // A second copy says why it ends, in a box and on its error output.
    ts::InstanceLock lock(basedir);
    if (!lock.acquired()) {
        const QString text = QStringLiteral("Another copy of TileScenery is running on %1").arg(basedir);
        std::fprintf(stderr, "%s\n", qPrintable(text));
        QMessageBox::warning(nullptr, QStringLiteral("TileScenery"), text);
        return 0;
    }

    ts::Form1 form(ts::WindowServices::system());
    if (!form.load(basedir)) return 1;
    form.show();

    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1000, &form, [&form, screenshot] {
            const bool saved = form.screen()->grabWindow(0).save(screenshot);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
