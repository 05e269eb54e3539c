/*
 * Reads and checks the season settings' text: season names both ways, a comma list of seasons into
 * the chosen flags, a comma list of month numbers into a month set, and the month table for a
 * month that two seasons share. readSeasonList builds its flags apart and stores them only when
 * every word names a season, so a bad list leaves the settings as they were.
 */
#include "core/app/season_settings.h"

#include <QStringList>

namespace ts {

QString seasonName(Season season) {
    switch (season) {
        case Season::spring:
            return QStringLiteral("spring");
        case Season::fall:
            return QStringLiteral("fall");
        case Season::winter:
            return QStringLiteral("winter");
        case Season::hardwinter:
            return QStringLiteral("hardwinter");
    }
    // Reached only for a value outside the four enumerators; the name is then empty.
    return {};
}

std::optional<Season> seasonNamed(const QString& name) {
    for (const Season season : allSeasons) {
        if (name.compare(seasonName(season), Qt::CaseInsensitive) == 0) return season;
    }
    return std::nullopt;
}

std::optional<QString> readSeasonList(const QString& text, SeasonSettings& settings) {
    // Starts all false, so blank text or "none" clears every chosen season; night and the month
    // table are never touched here.
    std::array<bool, 4> chosen{};
    const QString list = text.trimmed();
    if (!list.isEmpty() && list.compare(QLatin1StringView("none"), Qt::CaseInsensitive) != 0) {
        // A trailing or doubled comma gives an empty word, which names no season and so fails the
        // whole list.
        for (const QString& word : list.split(QLatin1Char(','))) {
            const auto season = seasonNamed(word.trimmed());
            if (!season) {
                return QStringLiteral("\"%1\" is no season (spring, fall, winter, hardwinter)").arg(word.trimmed());
            }
            chosen[static_cast<int>(*season)] = true;
        }
    }
    settings.chosen = chosen;
    return std::nullopt;
}

std::optional<MonthSet> readMonthList(const QString& text) {
    MonthSet months = 0;
    // Empty text splits into one empty word whose toInt fails, so it gives nothing; repeated
    // months merge. "12,1,2" sets bits 11, 0 and 1: 0x0803.
    for (const QString& word : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int month = word.trimmed().toInt(&ok);
        if (!ok || month < 1 || month > 12) return std::nullopt;
        months |= monthBit(month);
    }
    return months;
}

std::optional<QString> monthTableFault(const SeasonSettings& settings) {
    for (int month = 1; month <= 12; ++month) {
        QStringList claims;
        for (const Season season : allSeasons) {
            if (settings.monthsOf(season) & monthBit(month)) claims << seasonName(season);
        }
        // Only the first two claimants are named, in allSeasons order: March in spring and winter
        // reads "month 3 is given to both spring and winter".
        if (claims.size() > 1) {
            return QStringLiteral("month %1 is given to both %2 and %3").arg(month).arg(claims[0], claims[1]);
        }
    }
    return std::nullopt;
}

}  // namespace ts
