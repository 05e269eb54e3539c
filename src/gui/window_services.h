#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/platform/process_runner.h"
#include "core/platform/url_download.h"

class QWidget;

namespace ts {

// What the windows use of the system beyond their widgets. The program takes the real ones; a
// test replaces those it must answer or observe (the file dialog, the pause, the end).
struct WindowServices {
    // The open-file dialog for KML files: the chosen path, or an empty text when cancelled.
    std::function<QString(QWidget* owner)> opendialog;
    std::function<void(int hertz, int milliseconds)> beep;
    // A pause of the caller during which the window goes on handling its events.
    std::function<void(int milliseconds)> pause;
    // Ends the program at once, in the middle of whatever runs.
    std::function<void()> endProgram;
    // The transfers of the download run and the outside programs of the build run. Left empty,
    // the main window makes the real ones (libcurl, the platform's processes) for itself, since
    // they yield to it while they wait.
    std::unique_ptr<UrlDownload> downloader;
    std::unique_ptr<ProcessRunner> runner;

    static WindowServices system();
};

}  // namespace ts
