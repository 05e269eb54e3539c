/*
 * Turns the season settings and a block's latitude into the block's list of pictures with their
 * months, and writes such a list as text. picturePlan hands each chosen season only the months no
 * earlier season has taken. South of the equator it first moves the season's months on by half a
 * year. Summer gets whatever months remain. pictureOf and pictureName map between seasons,
 * pictures and names. variationText and planText render a plan for the control file and for the
 * block record.
 */
#include "core/scenery/season_plan.h"

#include <QStringList>
#include <cmath>

namespace ts {

namespace {

// The months six later: bit k moves to bit (k + 6) mod 12.
MonthSet halfYearLater(MonthSet months) { return static_cast<MonthSet>(((months << 6) | (months >> 6)) & allMonths); }

// The months in calendar order, counting from `first` (1..12) round the year.
QStringList monthNumbers(MonthSet months, int first) {
    QStringList numbers;
    for (int k = 0; k < 12; ++k) {
        // Counts round the year from `first`: with first 12, k = 0, 1, 2 give months 12, 1, 2, so
        // December comes before January.
        const int month = (first - 1 + k) % 12 + 1;
        if (months & monthBit(month)) numbers << QString::number(month);
    }
    return numbers;
}

}  // namespace

Picture pictureOf(Season season) {
    switch (season) {
        case Season::spring:
            return Picture::spring;
        case Season::fall:
            return Picture::fall;
        case Season::winter:
            return Picture::winter;
        case Season::hardwinter:
            return Picture::hardwinter;
    }
    // A value outside the four cases falls back to summer.
    return Picture::summer;
}

QString pictureName(Picture picture) {
    switch (picture) {
        case Picture::summer:
            return QStringLiteral("summer");
        case Picture::spring:
            return QStringLiteral("spring");
        case Picture::fall:
            return QStringLiteral("fall");
        case Picture::winter:
            return QStringLiteral("winter");
        case Picture::hardwinter:
            return QStringLiteral("hardwinter");
        case Picture::night:
            return QStringLiteral("night");
    }
    // A value outside the six cases gives an empty name.
    return {};
}

std::vector<PicturePlan> picturePlan(const SeasonSettings& settings, double latitude) {
    std::vector<PicturePlan> seasons;
    // Months already given to a season; a month goes to the first season in allSeasons that claims
    // it and is masked out for every later one.
    MonthSet taken = 0;
    // Within the tropics the loop is skipped and taken stays 0, so the plan is summer over all
    // twelve months, plus the night when chosen.
    if (std::abs(latitude) >= tropicsLatitude) {
        for (const Season season : allSeasons) {
            if (!settings.has(season)) continue;
            // Bit k moves to bit (k + 6) mod 12, so a season of months 12, 1, 2 becomes 6, 7, 8
            // when the latitude is negative.
            const MonthSet own = latitude < 0 ? halfYearLater(settings.monthsOf(season)) : settings.monthsOf(season);
            const auto months = static_cast<MonthSet>(own & ~taken);
            // A season with no months set, or whose months were all taken, gets no entry.
            if (months == 0) continue;
            seasons.push_back({pictureOf(season), months});
            taken |= months;
        }
    }
    std::vector<PicturePlan> plan;
    // Summer is left out only when the seasons cover all twelve months between them.
    if ((taken & allMonths) != allMonths) plan.push_back({Picture::summer, static_cast<MonthSet>(allMonths & ~taken)});
    plan.insert(plan.end(), seasons.begin(), seasons.end());
    // The night carries no months, so it does not disturb the exactly-once cover of the year.
    if (settings.night) plan.push_back({Picture::night, 0});
    return plan;
}

QString variationText(const PicturePlan& plan) {
    if (plan.picture == Picture::night) return QStringLiteral("Night");
    static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    QStringList words;
    for (int month = 1; month <= 12; ++month) {
        // Names always follow calendar order from January, so months 12, 1, 2 read
        // "January,February,December".
        if (plan.months & monthBit(month)) words << QString::fromLatin1(names[month - 1]);
    }
    return words.join(QLatin1Char(','));
}

QString planText(const std::vector<PicturePlan>& plan) {
    // A lone summer entry means every month is summer and there is no night, which the record
    // leaves empty.
    if (plan.size() == 1 && plan[0].picture == Picture::summer) return {};
    QStringList parts;
    for (const PicturePlan& picture : plan) {
        // The months from the first of the season, so hard winter reads 12.1.2.
        int first = 1;
        for (int month = 1; month <= 12; ++month) {
            const int before = month == 1 ? 12 : month - 1;
            // The season starts at a month whose predecessor it lacks: for {12, 1, 2}, January is
            // passed because December is set, and December is taken because November is not. With
            // all twelve months set no month qualifies and `first` stays 1; the night has no
            // months and yields just "night".
            if ((picture.months & monthBit(month)) && !(picture.months & monthBit(before))) {
                first = month;
                break;
            }
        }
        parts
            << (QStringList{pictureName(picture.picture)} + monthNumbers(picture.months, first)).join(QLatin1Char('.'));
    }
    return parts.join(QLatin1Char('/'));
}

}  // namespace ts
