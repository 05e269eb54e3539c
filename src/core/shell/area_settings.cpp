/*
 * Reads the AREA and FEATHER lines of maps.ini into the job state. saveAreaMode rewrites the file
 * with the AREA line set, keeping every other line's bytes and line ends.
 */
#include "core/shell/area_settings.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include "core/shell/ini_value.h"

namespace ts {

std::optional<std::int16_t> featherValue(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // Accepts 0..2048 inclusive; text such as "abc" or "-1" gives nothing.
    if (!ok || value < 0 || value > maxFeather) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

AreaSettingLine readAreaSetting(JobState& state, const QString& line) {
    if (const auto area = iniValue(line, QLatin1StringView("AREA"))) {
        if (area->compare(QLatin1StringView("polygon"), Qt::CaseInsensitive) == 0) {
            state.polygonmode = true;
        } else if (area->compare(QLatin1StringView("box"), Qt::CaseInsensitive) == 0) {
            state.polygonmode = false;
        } else {
            // The line still counts as taken, and polygonmode keeps its previous value.
            return {true, QStringLiteral("AREA takes polygon or box, not \"%1\"").arg(*area)};
        }
        return {true, std::nullopt};
    }
    if (const auto feather = iniValue(line, QLatin1StringView("FEATHER"))) {
        const auto value = featherValue(*feather);
        if (!value)
            return {true,
                    QStringLiteral("FEATHER takes a whole number 0..%1, not \"%2\"").arg(maxFeather).arg(*feather)};
        state.feather = *value;
        return {true, std::nullopt};
    }
    // Not taken and no error: another reader may handle the line.
    return {};
}

std::optional<QString> saveAreaMode(const QString& mapsIni, bool polygon) {
    QFile in(mapsIni);
    QByteArray content;
    // A missing file is treated as empty, so the setting becomes its only line.
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 cannot be read: %2").arg(mapsIni, in.errorString());
        content = in.readAll();
        in.close();
    }
    // CR LF when the file already uses it anywhere or is new, otherwise LF.
    const QByteArray end = content.contains("\r\n") || content.isEmpty() ? "\r\n" : "\n";
    QList<QByteArray> lines = content.split('\n');
    const bool closed = content.isEmpty() || content.endsWith('\n');
    // Splitting "A\nB\n" gives ["A", "B", ""]; the empty piece after the last end is dropped, and
    // for empty content the single empty piece is dropped.
    if (closed) lines.removeLast();
    const QByteArray setting = polygon ? "AREA=polygon" : "AREA=box";
    bool replaced = false;
    for (QByteArray& line : lines) {
        // A CR left by splitting on LF is put back after the new value, so a CR LF line stays CR
        // LF.
        const bool cr = line.endsWith('\r');
        if (iniValue(QString::fromLocal8Bit(line), QLatin1StringView("AREA"))) {
            line = setting + (cr ? "\r" : "");
            // Every AREA line is replaced, not only the first.
            replaced = true;
        }
    }
    QByteArray out;
    for (const QByteArray& line : lines) out += line + '\n';
    // A file without a final line end gets none back.
    if (!closed) out.chop(1);
    // An unclosed last line is ended first, with the file's own line end, before the appended
    // setting.
    if (!replaced) out += (closed ? QByteArray() : end) + setting + end;

    // QSaveFile writes to a temporary file that commit puts in place, so a failed write leaves the
    // old maps.ini.
    QSaveFile file(mapsIni);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        return QStringLiteral("%1 cannot be written: %2").arg(mapsIni, file.errorString());
    }
    return std::nullopt;
}

}  // namespace ts
