/*
 * Reads the season settings of one maps.ini line into the job state. keyAndValue splits the line
 * at its first "=", trims both halves and upper-cases the key, and readSeasonSetting matches that
 * key against SEASONS, NIGHT and the SEASON_MONTHS_ prefix. A line of another key comes back
 * untaken, so the caller can pass it to other readers. A taken line carries either no error or the
 * text of what is wrong, and NIGHT and SEASON_MONTHS_ lines change state.seasons only when their
 * value is accepted.
 */
#include "core/shell/season_config.h"

namespace ts {

namespace {

// The key and value of "KEY = value" when the line starts with a letter and holds "=".
std::optional<std::pair<QString, QString>> keyAndValue(const QString& line) {
    const QString trimmed = line.trimmed();
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0) return std::nullopt;
    // Only the first "=" splits the line, so "seasons = a=b" gives the key SEASONS and the value
    // "a=b"; upper-casing the key lets the comparisons below ignore letter case.
    return std::pair{trimmed.left(equals).trimmed().toUpper(), trimmed.mid(equals + 1).trimmed()};
}

}  // namespace

SeasonSettingLine readSeasonSetting(JobState& state, const QString& line) {
    const auto setting = keyAndValue(line);
    if (!setting) return {};
    const auto& [key, value] = *setting;
    if (key == QLatin1StringView("SEASONS")) {
        if (auto fault = readSeasonList(value, state.seasons)) return {true, QStringLiteral("SEASONS: %1").arg(*fault)};
        return {true, std::nullopt};
    }
    if (key == QLatin1StringView("NIGHT")) {
        if (value != QLatin1StringView("0") && value != QLatin1StringView("1")) {
            return {true, QStringLiteral("NIGHT takes 1 or 0, not \"%1\"").arg(value)};
        }
        state.seasons.night = value == QLatin1StringView("1");
        return {true, std::nullopt};
    }
    const QLatin1StringView prefix("SEASON_MONTHS_");
    if (key.startsWith(prefix)) {
        // The text after the prefix names the season, so SEASON_MONTHS_WINTER passes "WINTER";
        // seasonNamed decides which names count.
        const auto season = seasonNamed(key.mid(prefix.size()));
        if (!season) {
            return {true,
                    QStringLiteral("%1: no such season (SEASON_MONTHS_SPRING, _FALL, _WINTER, _HARDWINTER)").arg(key)};
        }
        const auto months = readMonthList(value);
        if (!months) return {true, QStringLiteral("%1 takes months 1..12 such as 12,1,2, not \"%2\"").arg(key, value)};
        // The season's enum value indexes the months table. Whether the seasons' months fit
        // together is checked once, after the whole file, by monthTableFault in readmapsini.
        state.seasons.months[static_cast<int>(*season)] = *months;
        return {true, std::nullopt};
    }
    return {};
}

}  // namespace ts
