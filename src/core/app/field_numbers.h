#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace ts {

// Reads a plain decimal number at the start of a text: an optional sign, digits and at most one
// ".", blanks ignored anywhere; reading stops at the first character that cannot continue the
// number, and a text without a number reads as 0.
double plainNumber(const QString& text);

// Rounds to the nearest int16, halves to even; nothing when the result lies outside the range.
std::optional<std::int16_t> toInt16(double value);

// A corner field's number in the user's regional format; "." is taken too where the region uses
// another separator. Nothing for an empty text or one that is not a number.
std::optional<double> readCorner(const QString& text);

// A corner value rounded to four decimals (halves to even) in the user's regional format,
// without trailing zeros.
QString cornerText(double value);

// The count field's form of a number: a blank before non-negative numbers (" 576"), "-" else.
QString countText(std::int64_t value);

}  // namespace ts
