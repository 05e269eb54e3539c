#include "core/platform/number_text.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "qt_print.h"

namespace ts {
namespace {

TEST(NumberText, WritesTheFormOfAddressesNamesAndFiles) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2048, " 2048"},
        {-3.5, "-3.5"},
        {0, " 0"},
        {-0.0, " 0"},
        {0.5, " 0.5"},
        {-0.25, "-0.25"},
        {0.087890625 / 4096, " 2.14576721191406E-05"},
        {1e15, " 1E+15"},
        {-1e15, "-1E+15"},
        {1e-5, " 1E-05"},
        {0.0001, " 0.0001"},  // exponent -4 is still fixed
        {0.00012345, " 0.00012345"},
        {0.000012345, " 1.2345E-05"},
        {999999999999999, " 999999999999999"},
        {123456789012345678.0, " 1.23456789012346E+17"},
        {85.0511287798066, " 85.0511287798066"},
        {85.05112877980659, " 85.0511287798066"},  // rounds at the 15th digit
        {0.1 + 0.2, " 0.3"},                       // 0.30000000000000004
        {9.9999999999999999, " 10"},               // the carry reaches a new digit
        {11.42578125, " 11.42578125"},
        {-180, "-180"},
        {1.5e300, " 1.5E+300"},
        {4.9e-324, " 4.94065645841247E-324"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
    }
}

// Values whose 16th significant digit is an exact 5 with nothing after it: the tie goes to the
// even 15th digit, whatever the platform's formatting and the rounding mode of the moment.
TEST(NumberText, AnExactTieGoesToTheEvenDigitInEveryRoundingMode) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.087890625 / 2048, " 4.29153442382812E-05"},  // a zoom-14 pixel size: 45 / 2^20
        {47.0 / 1048576, " 4.48226928710938E-05"},      // odd 15th digit: up
        {1234567890123445.0, " 1.23456789012344E+15"},
        {1234567890123455.0, " 1.23456789012346E+15"},
        {-1234567890123455.0, "-1.23456789012346E+15"},
        {0.087890625 / 4096, " 2.14576721191406E-05"},  // 2.1457672119140625E-05: beyond the tie
        {1.0 / 3, " 0.333333333333333"},
        {-2.0 / 3, "-0.666666666666667"},
    };
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    const int saved = std::fegetround();
    for (int mode : modes) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const auto& c : cases) {
            // Read from a volatile so that the compiler cannot fold the call.
            volatile double value = c.value;
            EXPECT_EQ(numberText(value), QString::fromLatin1(c.text)) << c.text << " in rounding mode " << mode;
        }
    }
    std::fesetround(saved);
}

TEST(NumberText, InfinityReadsBackAsItself) {
    EXPECT_EQ(numberText(HUGE_VAL), " INF");
    EXPECT_EQ(numberText(-HUGE_VAL), "-INF");
    EXPECT_EQ(numberText(std::nan("")), " 0");
}

TEST(NumberText, TrimmedFormDropsOnlyTheBlank) {
    EXPECT_EQ(trimmedNumberText(48.2246726496), "48.2246726496");
    EXPECT_EQ(trimmedNumberText(-11.5), "-11.5");
    EXPECT_EQ(trimmedNumberText(0), "0");
}

TEST(IntegerText, HasNoBlanksOrLeadingZeros) {
    EXPECT_EQ(integerText(0), "0");
    EXPECT_EQ(integerText(17424), "17424");
    EXPECT_EQ(integerText(-11360), "-11360");
    EXPECT_EQ(integerText(123456789012345678LL), "123456789012345678");
}

}  // namespace
}  // namespace ts
