#include "core/platform/number_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

namespace {

// The exact decimal digits of a positive finite double and the decimal exponent of the first one.
// A double is m × 2^e, whose decimal expansion ends, so the digits come from whole-number
// arithmetic alone: neither the C library's formatting nor the rounding mode of the moment has a
// say in them, and the rounding below sees an exact tie as a tie on every platform.
struct ExactDigits {
    std::string digits;
    int exponent = 0;
};

ExactDigits exactDigits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>(bits >> 52 & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    int binaryExponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t(1) << 52;
        binaryExponent = biased - 1075;
    }

    // The whole number mantissa × 2^e (e ≥ 0) or mantissa × 5^-e (e < 0, the value being that
    // number divided by 10^-e), in limbs of nine decimal digits, the lowest first.
    constexpr std::uint32_t limbBase = 1000000000;
    std::vector<std::uint32_t> limbs{static_cast<std::uint32_t>(mantissa % limbBase),
                                     static_cast<std::uint32_t>(mantissa / limbBase % limbBase),
                                     static_cast<std::uint32_t>(mantissa / limbBase / limbBase)};
    const auto multiply = [&limbs](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % limbBase);
            carry = product / limbBase;
        }
        while (carry) {
            limbs.push_back(static_cast<std::uint32_t>(carry % limbBase));
            carry /= limbBase;
        }
    };
    for (int left = binaryExponent; left > 0; left -= 29) multiply(std::uint32_t(1) << std::min(left, 29));
    for (int left = -binaryExponent; left > 0; left -= 12) {
        std::uint32_t factor = 1;
        for (int i = 0; i < std::min(left, 12); ++i) factor *= 5;
        multiply(factor);
    }
    while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();

    ExactDigits exact;
    exact.digits = std::to_string(limbs.back());
    for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
        const std::string part = std::to_string(*limb);
        exact.digits += std::string(9 - part.size(), '0') + part;
    }
    exact.exponent = static_cast<int>(exact.digits.size()) - 1 + std::min(binaryExponent, 0);
    return exact;
}

// Rounds to at most `count` significant digits, to nearest with an exact tie to the even digit,
// and drops trailing zeros.
void roundDigits(ExactDigits& exact, std::size_t count) {
    std::string& d = exact.digits;
    if (d.size() > count) {
        const char next = d[count];
        const bool beyondHalf = next > '5' || (next == '5' && d.find_first_not_of('0', count + 1) != std::string::npos);
        const bool tie = next == '5' && !beyondHalf;
        const bool up = beyondHalf || (tie && (d[count - 1] - '0') % 2 == 1);
        d.resize(count);
        if (up) {
            std::size_t i = count;
            while (i > 0 && d[i - 1] == '9') d[--i] = '0';
            if (i == 0) {
                d.insert(d.begin(), '1');
                d.pop_back();
                ++exact.exponent;
            } else {
                ++d[i - 1];
            }
        }
    }
    while (d.size() > 1 && d.back() == '0') d.pop_back();
}

}  // namespace

QString numberText(double value) {
    if (value == 0 || std::isnan(value)) return QStringLiteral(" 0");
    const char sign = value < 0 ? '-' : ' ';
    // Infinity has no digits; it reads back as itself.
    if (std::isinf(value)) return QString::fromLatin1(std::string(1, sign) + "INF");

    // Round to 15 significant digits once; the layout below only moves the point.
    ExactDigits exact = exactDigits(std::fabs(value));
    roundDigits(exact, 15);
    const std::string& digits = exact.digits;
    const int exponent = exact.exponent;

    std::string text(1, sign);
    if (exponent < -4 || exponent >= 15) {
        text += digits[0];
        if (digits.size() > 1) text += '.' + digits.substr(1);
        const std::string power = std::to_string(std::abs(exponent));
        text += exponent < 0 ? "E-" : "E+";
        if (power.size() < 2) text += '0';
        text += power;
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
