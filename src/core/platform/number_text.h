#pragma once

#include <QString>
#include <cstdint>

namespace ts {

// The number text of addresses, names and files: "-" or a blank, then at most 15 significant
// digits with "." as the decimal point, in exponent form (2.14576721191406E-05) when the decimal
// exponent is below -4 or at least 15. Magnitudes below 1 carry a leading zero: " 0.5".
QString numberText(double value);

// The number text without its leading blank.
QString trimmedNumberText(double value);

// The integer text: the digits, with a minus sign when negative.
QString integerText(std::int64_t value);

}  // namespace ts
