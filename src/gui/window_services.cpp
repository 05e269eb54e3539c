#include "gui/window_services.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "gui/open_dialog.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace ts {

WindowServices WindowServices::system() {
    WindowServices services;
    services.opendialog = [](QWidget* owner) { return ts::opendialog(QStringLiteral("KML-Files (*.kml)"), owner); };
    services.beep = [](int hertz, int milliseconds) {
#ifdef _WIN32
        ::Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(milliseconds));
#else
        // Other systems offer only their bell, without pitch or length.
        (void)hertz;
        (void)milliseconds;
        QApplication::beep();
#endif
    };
    services.pause = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    services.endProgram = [] {
        // Closing the main window or "Break" ends everything at once, runs included: no handler
        // may go on after it, so the process ends here without unwinding back into the run.
        std::fflush(nullptr);
        std::_Exit(0);
    };
    return services;
}

}  // namespace ts
