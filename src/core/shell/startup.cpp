/*
 * Reads maps.ini at start-up into the job state and the window setup. readmapsini splits the
 * content into lines and handles PROVIDER= and CAFILE= lines itself. It passes every other line
 * first to readSeasonSetting and then to a fresh LineReader, which tries the area and water
 * readers and then keyword rules in a fixed order. The first error ends the read with the file and
 * the 1-based line number. After the loop the month table is checked and a missing COMPRESSION
 * line gets the default. startup resets part of the job state, reads the file, then uses the
 * PROVIDER line or checks the service against the known identifiers.
 */
#include "core/shell/startup.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <optional>

#include "core/app/field_numbers.h"
#include "core/app/paths.h"
#include "core/platform/number_text.h"
#include "core/shell/area_settings.h"
#include "core/shell/season_config.h"
#include "core/shell/water_settings.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/services.h"

namespace ts {

namespace {

// One line of maps.ini being processed. Positions are 0-based here.
class LineReader {
public:
    // The reader writes straight into the caller's state and window. Its own copy of the line is
    // cut down by service() and valueNumber(), and the keyword rules that follow see only what is
    // left.
    LineReader(JobState& state, WindowSetup& window, QString line)
        : state_(state), window_(window), line_(std::move(line)) {}

    // After process(): whether the line set the compression, and what the user should know about it.
    bool compressionRead() const { return compressionRead_; }
    // Set when a SERVICE line was read without error; readmapsini records that line's number for
    // the service check's refusal text.
    bool serviceRead() const { return serviceRead_; }
    const QString& notice() const { return notice_; }

    // Returns what is wrong with the line, or nothing.
    std::optional<QString> process() {
        // Area and water keys are tried first. A line either of them takes skips every keyword
        // rule below, so "WATER=border.osm" is never read as a BORDER line.
        const AreaSettingLine area = readAreaSetting(state_, line_);
        if (area.taken) return area.error;
        const AreaSettingLine water = readWaterSetting(state_, line_);
        if (water.taken) return water.error;
        // The keyword rules look for their key anywhere in the upper-cased line, and several of
        // them can fire on one line. A line holding "#" is never read as SERVICE.
        if (upper().contains("SERVICE") && !line_.contains('#')) {
            if (auto error = service()) return error;
            serviceRead_ = true;
        }
        if (upper().contains("COMPRESSION")) {
            const qsizetype e = line_.indexOf('=');
            // Without "=" the whole line is the value text, key included, so "COMPRESSION 90"
            // fails the leading-number test and is refused.
            const QString text = (e < 0 ? line_ : line_.mid(e + 1)).trimmed();
            // A value that starts with a number is read as far as it goes; anything else is refused.
            static const QRegularExpression leadingNumber(QStringLiteral(R"(^[+-]?(\d|\.\d))"));
            // Blanks are removed only for this test, so "+ 90" passes it; the number itself is
            // then read by valueNumber from the untouched value.
            if (!leadingNumber.match(QString(text).remove(' ')).hasMatch())
                return QStringLiteral("COMPRESSION takes a number %1..%2, not \"%3\"")
                    .arg(minCompression)
                    .arg(maxCompression)
                    .arg(text);
            // valueNumber cuts line_ down to the text after "=". From here on the BORDER, QUALITY,
            // MASK and later rules see only this value, not the key.
            const auto value = valueNumber();
            if (!value) return QStringLiteral("COMPRESSION value lies outside -32768..32767");
            // An out-of-range value is a notice, not an error. For example, 120 gives 100 and the
            // notice "COMPRESSION 120 is kept within 50..100: 100 is used".
            const auto used = std::clamp<std::int16_t>(*value, minCompression, maxCompression);
            if (used != *value) {
                notice_ = compressionKeptNotice(QStringLiteral("COMPRESSION"), QString::number(*value), used);
            }
            // Set for a clamped value too, so readmapsini does not replace it with the default.
            compressionRead_ = true;
            state_.compression = used;
            window_.compressionText = integerText(used);
        }
        if (upper().contains("BORDER")) {
            const auto value = valueNumber();
            if (!value) return QStringLiteral("BORDER value lies outside -32768..32767");
            // A negative border is stored as 0. The window's border text is made from state.border
            // only once the whole file is read.
            state_.border = std::max<std::int16_t>(*value, 0);
        }
        if (upper().contains("QUALITY")) {
            // Any '1' in the line, key included, is tested before any '0', so "QUALITY=10"
            // switches the mode on. A line with neither digit leaves the mode as it was.
            if (upper().contains('1')) {
                window_.quality = true;
            } else if (upper().contains('0')) {
                window_.quality = false;
            }
        }
        if (upper().contains("MASK")) {
            if (upper().contains('1')) {
                // Mask mode sets the border to 0 and disables the border field. Lines are handled
                // in file order, so a BORDER line after this one sets the border again.
                window_.maskmodus = true;
                state_.border = 0;
                window_.randEnabled = false;
            } else if (upper().contains('0')) {
                window_.maskmodus = false;
            }
        }
        if (upper().contains("CONNECTIONS")) {
            const qsizetype e = line_.indexOf('=');
            const QString value = (e < 0 ? line_ : line_.mid(e + 1)).trimmed();
            bool ok = false;
            // toInt takes only a whole number, so "4x" and "4.5" are refused rather than read in
            // part.
            const int connections = value.toInt(&ok);
            if (!ok || connections < 1 || connections > maxConnections) {
                return QStringLiteral("CONNECTIONS takes a whole number 1..%1, not \"%2\"")
                    .arg(maxConnections)
                    .arg(value);
            }
            state_.connections = static_cast<std::int16_t>(connections);
        }
        // Keys of their own lines only: a service's VERSION may hold any word.
        if (upper().trimmed().startsWith("TIMEOUT")) {
            // value() leaves line_ unchanged and gives an empty text when there is no "=", which
            // readTimeout refuses.
            const auto seconds = readTimeout(value());
            if (!seconds)
                return QStringLiteral("TIMEOUT takes whole seconds 1..%1, not \"%2\"").arg(maxTimeout).arg(value());
            state_.net.timeout = *seconds;
        }
        if (upper().trimmed().startsWith("RATE")) {
            const auto rate = readRate(value());
            if (!rate) {
                return QStringLiteral("RATE takes requests a second 0..%1 (0: no limit), not \"%2\"")
                    .arg(maxRate)
                    .arg(value());
            }
            state_.net.rate = *rate;
        }
        return std::nullopt;
    }

private:
    // Recomputed on every call from the current line_, so after a cut by service() or
    // valueNumber() it reflects only the remaining text.
    QString upper() const { return line_.toUpper(); }
    QString value() const {
        const qsizetype e = line_.indexOf('=');
        return (e < 0 ? QString() : line_.mid(e + 1)).trimmed();
    }

    // SERVICE=id VERSION=v [DELTA_LAT_PIXEL=n], one separator character before each key.
    std::optional<QString> service() {
        const QString u = upper();
        const qsizetype v = u.indexOf("VERSION");
        const qsizetype d = u.indexOf("DELTA_LAT_PIXEL");
        const qsizetype e = line_.indexOf('=');
        if (v < 0) return QStringLiteral("SERVICE line has no VERSION");
        // The first "=" of the line must belong to SERVICE. A line whose first "=" is VERSION's
        // has no service value and is refused.
        if (e < 0 || e >= v) return QStringLiteral("SERVICE line has no \"=\" before VERSION");
        const qsizetype ev = line_.indexOf('=', v);
        if (ev < 0) return QStringLiteral("VERSION has no \"=\"");
        if (d >= 0 && d < ev) return QStringLiteral("DELTA_LAT_PIXEL must follow VERSION=");

        // For example, "SERVICE=gm VERSION=2.5" gives e=7 and v=11, so mid(8, 11-1-8 = 2) is "gm".
        // The max with 0 keeps the length from going negative when VERSION follows "=" directly.
        state_.service = line_.mid(e + 1, std::max<qsizetype>(v - 1 - (e + 1), 0)).trimmed();
        if (d >= 0) {
            // The version is the text between VERSION= and the separator before DELTA_LAT_PIXEL,
            // so "VERSION=2 DELTA_LAT_PIXEL=3" gives "2".
            state_.version = line_.mid(ev + 1, std::max<qsizetype>(d - 1 - (ev + 1), 0)).trimmed();
            const qsizetype ed = line_.indexOf('=', d);
            if (ed < 0) return QStringLiteral("DELTA_LAT_PIXEL has no \"=\"");
            // From here on the keyword rules see only the shift's text, not the service or
            // version.
            line_ = line_.mid(ed + 1);
            bool ok = false;
            // The C locale reads "." as the decimal point, whatever the system's language.
            const double shift = QLocale::c().toDouble(line_.trimmed(), &ok);
            if (!ok) return QStringLiteral("DELTA_LAT_PIXEL \"%1\" is not a number").arg(line_.trimmed());
            const auto pixels = toInt16(shift);
            if (!pixels) return QStringLiteral("DELTA_LAT_PIXEL value lies outside -32768..32767");
            state_.deltalatpixel = *pixels;
        } else {
            // Without DELTA_LAT_PIXEL the version is the whole rest of the line. deltalatpixel
            // keeps its value, which startup sets to 0 before reading.
            line_ = line_.mid(ev + 1);
            state_.version = line_.trimmed();
        }
        return std::nullopt;
    }

    // The number after the first "=" (or of the whole line); the line becomes that text.
    std::optional<std::int16_t> valueNumber() {
        // The line itself is replaced by the trimmed value, so each rule after a numeric key
        // matches only against that value.
        const qsizetype e = line_.indexOf('=');
        line_ = (e < 0 ? line_ : line_.mid(e + 1)).trimmed();
        return toInt16(plainNumber(line_));
    }

    JobState& state_;
    WindowSetup& window_;
    QString line_;
    bool compressionRead_ = false;
    bool serviceRead_ = false;
    QString notice_;
};

// The service's identifier as tile addresses know it (in lower case), whatever the letter case
// maps.ini gives it in; nothing for a service this program does not know.
std::optional<QString> knownService(const QString& service) {
    // The match ignores letter case but returns the list's own spelling, so a service given in any
    // case is stored as tile addresses spell it.
    for (const QString& id : {googleId, virtualEarthId, heroldId, goYellowId}) {
        if (service.compare(id, Qt::CaseInsensitive) == 0) return id;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> readTimeout(const QString& text) {
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // The length limit refuses long texts even when they parse, such as a value padded with
    // leading zeros to five characters.
    if (!ok || text.size() > 4 || seconds < 1 || seconds > maxTimeout) return std::nullopt;
    return seconds;
}

std::optional<double> readRate(const QString& text) {
    bool ok = false;
    const double rate = QLocale::c().toDouble(text, &ok);
    // The range test is written negated so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!ok || !(rate >= 0 && rate <= maxRate)) return std::nullopt;
    return rate;
}

Startup readmapsini(JobState& state, const QString& path) {
    Startup result;
    QFile file(path);
    // A file that cannot be opened is a configError naming the path and the system's reason; the
    // content is not read.
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Startup::Status::configError;
        result.error = QStringLiteral("%1: cannot be opened: %2").arg(path, file.errorString());
        return result;
    }
    return readmapsini(state, file.readAll(), path);
}

Startup readmapsini(JobState& state, const QByteArray& content, const QString& path) {
    Startup result;
    // Splitting at '\n' and then chopping a trailing '\r' reads files with both LF and CRLF line
    // ends.
    const QStringList lines = QString::fromLocal8Bit(content).split('\n');
    bool compressionRead = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        // Only an empty last piece is skipped: "A\n" splits into "A" and "". Empty lines in
        // between still pass through the readers, which take none of them.
        if (i == lines.size() - 1 && line.isEmpty()) break;  // the end after the last line break
        // PROVIDER=ID and CAFILE=FILE lines hold names, which the keyword rules must not read.
        const QString trimmed = line.trimmed();
        // The key must open the trimmed line with "=" right after it, and 9 is the length of
        // "PROVIDER=". A later PROVIDER line replaces an earlier one.
        if (trimmed.startsWith(QStringLiteral("PROVIDER="), Qt::CaseInsensitive)) {
            result.provider = trimmed.mid(9).trimmed();
            continue;
        }
        if (trimmed.startsWith(QStringLiteral("CAFILE="), Qt::CaseInsensitive)) {
            state.cafile = trimmed.mid(7).trimmed();
            continue;
        }
        // Season keys are tried before the keyword rules. A SEASON_MONTHS_ line, for example,
        // never reaches the COMPRESSION or BORDER matches.
        const SeasonSettingLine season = readSeasonSetting(state, line);
        if (season.taken && season.error) {
            result.status = Startup::Status::configError;
            result.error = QStringLiteral("%1, line %2: %3").arg(path).arg(i + 1).arg(*season.error);
            return result;
        }
        if (season.taken) continue;
        // A fresh reader for each line keeps its flags and notice per line. result.window is
        // passed by reference, so window settings build up across lines.
        LineReader reader(state, result.window, line);
        if (const auto error = reader.process()) {
            result.status = Startup::Status::configError;
            result.error = QStringLiteral("%1, line %2: %3").arg(path).arg(i + 1).arg(*error);
            return result;
        }
        // Once any line has set the compression, the default below is not applied.
        compressionRead = compressionRead || reader.compressionRead();
        // The line number is 1-based, and the last SERVICE line of the file is the one recorded.
        if (reader.serviceRead()) result.serviceLine = static_cast<int>(i + 1);
        if (!reader.notice().isEmpty()) {
            result.notices << QStringLiteral("%1, line %2: %3").arg(path).arg(i + 1).arg(reader.notice());
        }
    }
    // Checked once after every line, so the months table is judged as a whole and not after each
    // SEASON_MONTHS_ line.
    if (const auto fault = monthTableFault(state.seasons)) {
        result.status = Startup::Status::configError;
        result.error = QStringLiteral("%1: SEASON_MONTHS: %2").arg(path, *fault);
        return result;
    }
    // Without a COMPRESSION line every control file would carry a quality the compiler refuses.
    if (!compressionRead) {
        state.compression = defaultCompression;
        result.window.compressionText = integerText(defaultCompression);
        result.notices << QStringLiteral("%1: no COMPRESSION line: %2 is used").arg(path).arg(defaultCompression);
    }
    // Made from the final border, after any negative value was raised to 0 and any mask line set
    // it to 0.
    result.window.borderText = countText(state.border);
    return result;
}

QString compressionKeptNotice(const QString& source, const QString& given, int used) {
    return QStringLiteral("%1 %2 is kept within %3..%4: %5 is used")
        .arg(source, given)
        .arg(minCompression)
        .arg(maxCompression)
        .arg(used);
}

Startup startup(JobState& state, const QString& basedir) {
    // Seconds since midnight, with fractions, as the seed of the server numbers.
    state.random.seed(static_cast<std::uint32_t>(QTime::currentTime().msecsSinceStartOfDay()));
    // These values are reset before the file is read, so maps.ini lines can override them. A
    // second call starts again from the same defaults.
    state.basedir = basedir;
    state.deltalatpixel = 0;
    state.connections = defaultConnections;
    state.provider.reset();
    state.net = NetLimits{};
    Startup result = readmapsini(state, Paths(basedir).mapsIni());
    if (result.status != Startup::Status::ok) return result;
    // A PROVIDER line replaces the service check entirely; the SERVICE value is then neither
    // checked nor respelled.
    if (!result.provider.isEmpty()) {
        const ProviderChoice choice = chooseProvider(basedir, result.provider);
        if (!choice.provider) {
            result.status = Startup::Status::configError;
            result.error =
                QStringLiteral("%1: PROVIDER=%2: %3").arg(Paths(basedir).mapsIni(), result.provider, choice.refusal);
        }
        state.provider = choice.provider;
    } else if (const auto id = knownService(state.service)) {
        state.service = *id;
    } else {
        // The traditional text, then where and what: the file, the line and the services known.
        const QString known = QStringList{googleId, virtualEarthId, heroldId, goYellowId}.join(QStringLiteral(", "));
        const QString path = Paths(basedir).mapsIni();
        result.status = Startup::Status::serviceNotConfigured;
        // With a recorded SERVICE line the text names it and the unknown value. With serviceLine 0
        // it reports that there is no SERVICE line; both cases list the known identifiers.
        result.error = serviceNotConfiguredText + QLatin1Char('\n') +
                       (result.serviceLine > 0 ? QStringLiteral("%1, line %2: SERVICE \"%3\" is none of %4")
                                                     .arg(path)
                                                     .arg(result.serviceLine)
                                                     .arg(state.service, known)
                                               : QStringLiteral("%1: no SERVICE line (one of %2)").arg(path, known));
    }
    return result;
}

}  // namespace ts
