/*
 * Pins down how the field-number helpers parse and format values. plainNumber reads a leading
 * number, and toInt16 rounds into 16 bits or refuses. The corner fields follow the default locale,
 * and counts get a leading blank.
 */
#include "core/app/field_numbers.h"

#include <gtest/gtest.h>

#include "scoped_locale.h"

#include <QLocale>

#include "qt_print.h"

namespace ts {
namespace {

TEST(PlainNumber, ReadsTheNumberAtTheStart) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},          {"abc", 0}, {"85", 85},  {" 85 ", 85}, {"-2", -2},      {"+7", 7},  {"1 2", 12},
        {"12.5.3", 12.5}, {"3-4", 3}, {".5", 0.5}, {"-", 0},     {"70 MASK", 70}, {"1e3", 1}, {"  -  4", -4},
    };
    // From the cases, blanks are skipped anywhere ("1 2" gives 12, "  -  4" gives -4). Reading
    // stops at a second point or a later sign, and an exponent is not read ("1e3" gives 1).
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(plainNumber(c.text), c.value) << c.text;
}

// Halves go to the even neighbour, and any value rounding outside -32768..32767 gives nullopt, so
// 32767.5 is refused.
TEST(ToInt16, RoundsHalvesToEvenAndRefusesOverflow) {
    EXPECT_EQ(toInt16(2.5), 2);
    EXPECT_EQ(toInt16(3.5), 4);
    EXPECT_EQ(toInt16(-2.5), -2);
    EXPECT_EQ(toInt16(32767.4), 32767);
    EXPECT_EQ(toInt16(-32768), -32768);
    EXPECT_EQ(toInt16(32767.5), std::nullopt);
    EXPECT_EQ(toInt16(-40000), std::nullopt);
}

TEST(CornerFields, UseTheRegionalFormat) {
    const test::ScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(cornerText(-122.2), "-122,2");
    // At most four decimals are kept, rounding (11.123456 gives 11,1235), and trailing zeros are
    // dropped (48.0 gives 48).
    EXPECT_EQ(cornerText(11.123456), "11,1235");
    EXPECT_EQ(cornerText(48.0), "48");
    EXPECT_EQ(readCorner("-122,2"), -122.2);
    EXPECT_EQ(readCorner("11.5"), 11.5);  // a point is taken too, never as a group separator
    // Under German a point would be a group separator, yet "11.500" still reads as 11.5.
    EXPECT_EQ(readCorner("11.500"), 11.5);
    // Text without a number, or a lone blank, gives nullopt rather than 0.
    EXPECT_EQ(readCorner("x"), std::nullopt);
    EXPECT_EQ(readCorner(" "), std::nullopt);
    // Switching the default to C mid-test shows cornerText follows whatever the default locale is
    // at the time of the call.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(cornerText(-122.2), "-122.2");
    EXPECT_EQ(cornerText(1234.56789), "1234.5679");
}

TEST(CountField, PutsABlankBeforeNonNegativeNumbers) {
    // Non-negative counts get a blank where a minus sign would otherwise stand, so " 576" and "-1"
    // have the same shape.
    EXPECT_EQ(countText(576), " 576");
    EXPECT_EQ(countText(0), " 0");
    EXPECT_EQ(countText(-1), "-1");
}

}  // namespace
}  // namespace ts
