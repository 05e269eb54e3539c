#pragma once

#include <QString>
#include <vector>

#include "core/app/season_settings.h"

namespace ts {

// One picture of a block: its summer photo, a season made from it, or the night.
enum class Picture { summer, spring, fall, winter, hardwinter, night };

// A picture and the months it shows (none for the night, which the simulator shows after dark).
struct PicturePlan {
    Picture picture = Picture::summer;
    MonthSet months = 0;
    bool operator==(const PicturePlan&) const = default;
};

// Where a block's pictures are told apart by the months: south of the equator the seasons come six
// months later; within the tropics there is only summer.
inline constexpr double tropicsLatitude = 23.5;

// The pictures of a block whose centre lies at `latitude`: summer first (every month no chosen
// season has; left out when it has none), then the chosen seasons with months in the order spring,
// fall, winter, hard winter, then the night when chosen. The twelve months are covered exactly
// once. North of the equator the settings' table holds; south of it (latitude below 0) each month
// moves on by six; within the tropics (|latitude| < 23.5) every month is summer.
std::vector<PicturePlan> picturePlan(const SeasonSettings& settings, double latitude);

// The picture's name as a file suffix and in the block record: "summer", "spring", ..., "night".
QString pictureName(Picture picture);
Picture pictureOf(Season season);

// The control file's Variation of a set of months: the English month names in calendar order,
// joined by ","; "Night" for the night picture.
QString variationText(const PicturePlan& plan);

// The plan as one word for the block record, e.g. "summer.3.4.5.6.7.8.9.10/winter.11/hardwinter.12.1.2/night";
// empty for a block without seasons and night.
QString planText(const std::vector<PicturePlan>& plan);

}  // namespace ts
