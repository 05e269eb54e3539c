#include "core/platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ts {

QString numberText(double value) {
    if (value == 0 || std::isnan(value)) return QStringLiteral(" 0");
    const char sign = value < 0 ? '-' : ' ';

    // Round to 15 significant digits once; the layout below only moves the point.
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(value));
    std::string digits{scientific[0]};
    digits.append(scientific + 2, 14);
    const int exponent = std::atoi(scientific + 17);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string text(1, sign);
    if (exponent < -4 || exponent >= 15) {
        text += digits[0];
        if (digits.size() > 1) text += '.' + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text += tail;
    } else if (exponent < 0) {
        text += "0." + std::string(-exponent - 1, '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
        text += digits + std::string(exponent + 1 - digits.size(), '0');
    } else {
        text += digits.substr(0, exponent + 1) + '.' + digits.substr(exponent + 1);
    }
    return QString::fromLatin1(text);
}

QString trimmedNumberText(double value) {
    QString text = numberText(value);
    return text.startsWith(' ') ? text.mid(1) : text;
}

QString integerText(std::int64_t value) { return QString::number(value); }

}  // namespace ts
