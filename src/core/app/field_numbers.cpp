/*
 * Converts between the texts of the window's number fields and numbers: a lenient reader for the
 * leading plain number of a text, a rounding to int16 that refuses results out of range, a corner
 * reader that tries the user's locale before the C locale, and the corner and count texts written
 * back.
 */
#include "core/app/field_numbers.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace ts {

namespace {

// The number part of a text as plainNumber reads it, in C form ("-12.5"), or empty.
QString plainNumberText(const QString& text) {
    QString number;
    bool digits = false, point = false;
    for (QChar c : text) {
        if (c == ' ') continue;
        // A sign counts only before anything else is kept, so "5-3" stops at the "-" and reads 5,
        // while blanks are skipped, so " - 5" reads as "-5".
        if ((c == '-' || c == '+') && number.isEmpty()) {
            number += c;
        } else if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or "." without digits gives the empty text, which plainNumber reads as 0.
    return digits ? number : QString();
}

}  // namespace

double plainNumber(const QString& text) {
    const QString number = plainNumberText(text);
    return number.isEmpty() ? 0.0 : QLocale::c().toDouble(number);
}

std::optional<std::int16_t> toInt16(double value) {
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    // The negated test also refuses NaN, since every comparison with NaN is false.
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() && rounded <= std::numeric_limits<std::int16_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

std::optional<double> readCorner(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    double value = locale.toDouble(trimmed, &ok);
    // The C locale takes "." where the region uses another separator: in a German locale "12.5"
    // fails first (group separators are rejected) and then reads as 12.5.
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString cornerText(double value) {
    // A product of exactly 123456.5 rounds to 123456 (halves to even), giving 12.3456.
    const double rounded = std::nearbyint(value * 10000) / 10000;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', QLocale::FloatingPointShortest);
}

QString countText(std::int64_t value) {
    return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}

}  // namespace ts
