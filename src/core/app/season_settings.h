#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace ts {

// The pictures a block may have beside its summer photo: four seasons and the night.
enum class Season { spring, fall, winter, hardwinter };
inline constexpr std::array<Season, 4> allSeasons{Season::spring, Season::fall, Season::winter, Season::hardwinter};

// Months as a set of twelve bits: bit 0 is January, bit 11 December.
using MonthSet = std::uint16_t;
inline constexpr MonthSet allMonths = 0x0FFF;
constexpr MonthSet monthBit(int month) { return static_cast<MonthSet>(1u << (month - 1)); }  // month 1..12

// The seasons and night a build makes (maps.ini SEASONS=, NIGHT=, SEASON_MONTHS_*=; --seasons,
// --night). The month table holds the months of each season north of the equator; the summer
// picture shows every month no chosen season has. Nothing chosen: the build is as without them.
struct SeasonSettings {
    std::array<bool, 4> chosen{};  // by Season
    bool night = false;
    std::array<MonthSet, 4> months{monthBit(3) | monthBit(4) | monthBit(5),    // spring: March to May
                                   monthBit(9) | monthBit(10),                 // fall: September, October
                                   monthBit(11),                               // winter: November
                                   monthBit(12) | monthBit(1) | monthBit(2)};  // hard winter: December to February

    bool has(Season season) const { return chosen[static_cast<int>(season)]; }
    MonthSet monthsOf(Season season) const { return months[static_cast<int>(season)]; }
    bool any() const { return night || chosen[0] || chosen[1] || chosen[2] || chosen[3]; }
    bool operator==(const SeasonSettings&) const = default;
};

// The season's name as the settings and the files spell it: "spring", "fall", "winter", "hardwinter".
QString seasonName(Season season);
std::optional<Season> seasonNamed(const QString& name);  // in any letter case

// A list "winter,hardwinter" (blanks allowed, any letter case, "none" or nothing for none) as the
// chosen seasons; the fault when a word is no season.
std::optional<QString> readSeasonList(const QString& text, SeasonSettings& settings);

// A month list "11" or "12,1,2" (numbers 1..12) as a set; nothing when it is not one.
std::optional<MonthSet> readMonthList(const QString& text);

// What is wrong with the month table: a month that two seasons claim. Nothing when every month
// belongs to at most one season.
std::optional<QString> monthTableFault(const SeasonSettings& settings);

}  // namespace ts
