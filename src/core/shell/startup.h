#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/app/job_state.h"

namespace ts {

// What the window's option controls show after start-up; each front end applies it.
struct WindowSetup {
    QString compressionText;  // Text6: the compression used (the default without a COMPRESSION line)
    QString borderText;       // rand: border with a leading blank
    bool quality = false;     // "High quality mode"
    bool maskmodus = false;   // "Mask modus"
    bool randEnabled = true;  // the border field is disabled when mask mode is configured
};

struct Startup {
    enum class Status { ok, configError, serviceNotConfigured };
    Status status = Status::ok;
    QString error;     // configError: names the file, the line and what is wrong
    QString provider;  // the id of the PROVIDER line; empty without one
    WindowSetup window;
    QStringList notices;  // what the user should know: a default taken, a value kept within range
    int serviceLine = 0;  // the line the service was read from; 0: none
};

// Reads maps.ini into the job state and the window setup, line by line with the keyword rules.
Startup readmapsini(JobState& state, const QString& path);
// The same for the file's content; `path` names the file in the errors.
Startup readmapsini(JobState& state, const QByteArray& content, const QString& path);

// The start-up sequence after the second-copy test: seeds the random generator from the time of
// day, sets basedir and deltalatpixel, reads basedir/maps.ini and checks the service, which is then
// held in the letter case of tile addresses. An unknown service is refused with the file and line. A PROVIDER
// line chooses that imagery provider in place of the service (a provider that cannot be used is a
// configError that says why).
Startup startup(JobState& state, const QString& basedir);

// The compression quality without a COMPRESSION line, and the range a line's value is kept within.
inline constexpr std::int16_t defaultCompression = 85;
inline constexpr std::int16_t minCompression = 50;
inline constexpr std::int16_t maxCompression = 100;
// The notice that a compression quality `given` under `source` (a maps.ini key or a command-line
// option) was kept within that range: `used` is used.
QString compressionKeptNotice(const QString& source, const QString& given, int used);

// maps.ini's TIMEOUT and --timeout: whole seconds 1..maxTimeout.
std::optional<int> readTimeout(const QString& text);
// maps.ini's RATE and --rate: requests a second minRate..maxRate, "." as the decimal point, or 0:
// no limit.
std::optional<double> readRate(const QString& text);

// The texts of the service check's refusal.
inline const QString serviceNotConfiguredText = QStringLiteral("Service not configured");

}  // namespace ts
