#pragma once

#include <QImage>
#include <cstdint>

#include "core/scenery/season_plan.h"

namespace ts {

// What a pixel of the summer photo shows, judged by its brightness (the sum of red, green and
// blue) and the differences of its channels. The rules are tested in this order:
//   null      exactly 255,255,255: a missing tile, which the compiler leaves out
//   water     blue above red by more than 8, blue at least green, sum below 420
//   grey      channels within 24 of each other, sum at least 180: roofs, roads, concrete
//   forest    green the largest channel, sum below 210
//   meadow    green the largest channel (fields, lawns)
//   bare      red >= green >= blue (soil, dry fields, sand)
//   other     anything else (dark shadows, coloured roofs)
enum class Cover { null, water, grey, forest, meadow, bare, other };
Cover coverOf(int red, int green, int blue);

// The season's or the night's picture of a block from its summer bitmap (format BGR888), by the
// rule table of the README ("Seasons and night"): per cover class a shift of colour and
// brightness; hard winter whitens open land; the night darkens everything and lights grey pixels
// as random dots drawn from `seed` and the pixel's place, so the same input gives the same bytes.
// Null pixels stay null and no made pixel becomes null. With a land/water mask (8-bit grey, any
// size, laid over the whole bitmap; below 128 is water) only land pixels change. The summer
// picture is returned as it is.
QImage seasonPicture(const QImage& summer, Picture picture, const QImage* landMask, std::uint64_t seed);

}  // namespace ts
