/*
 * Checks how chosen seasons and a latitude become a plan of pictures, each with a month bitmask,
 * and how plans turn into text. The tests sweep every season subset, fix known plans per
 * hemisphere, change the month table, and probe the list readers' faults.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <bit>

#include "core/scenery/season_plan.h"
#include "qt_print.h"

namespace ts::test {
namespace {

// Turns a season list into settings and fails the calling test when the list gives a fault; the
// night flag is set afterwards.
SeasonSettings chosen(const QString& list, bool night = false) {
    SeasonSettings settings;
    EXPECT_FALSE(readSeasonList(list, settings).has_value()) << qPrintable(list);
    settings.night = night;
    return settings;
}

// The plan's months per picture, e.g. "summer 3,4,5,6,7,8,9,10 | winter 11 | night".
QString described(const std::vector<PicturePlan>& plan) {
    QStringList parts;
    for (const PicturePlan& p : plan) {
        QStringList months;
        for (int m = 1; m <= 12; ++m) {
            // Months are tested one by one against their bit, so they come out in number order:
            // 1,2,12 rather than 12,1,2.
            if (p.months & monthBit(m)) months << QString::number(m);
        }
        // A picture with no months, such as the night, shows its name alone.
        parts << (months.isEmpty() ? pictureName(p.picture) : pictureName(p.picture) + " " + months.join(','));
    }
    return parts.join(" | ");
}

// Every subset of the four seasons, with and without the night, north, south and in the tropics:
// each month belongs to exactly one day picture, the night is there exactly when chosen, and the
// pictures come in their order (summer, spring, fall, winter, hard winter, night).
TEST(SeasonPlan, EveryMonthIsCoveredExactlyOnceForEverySubsetAndLatitude) {
    // Bit s of subset chooses season s, so 0 to 15 covers every combination of the four.
    for (int subset = 0; subset < 16; ++subset) {
        for (const bool night : {false, true}) {
            // The strict bounds below put 23.5 and -23.5 outside the tropics and -23.4 inside.
            for (const double latitude : {48.1, -41.3, 10.0, -23.4, 23.5, -23.5, 0.0}) {
                SeasonSettings settings;
                for (int s = 0; s < 4; ++s) settings.chosen[s] = (subset >> s) & 1;
                settings.night = night;
                const auto plan = picturePlan(settings, latitude);
                SCOPED_TRACE(QStringLiteral("subset %1 night %2 latitude %3: %4")
                                 .arg(subset)
                                 .arg(night)
                                 .arg(latitude)
                                 .arg(described(plan))
                                 .toStdString());
                MonthSet seen = 0;
                int nights = 0;
                int previous = -1;
                for (const PicturePlan& p : plan) {
                    EXPECT_GT(static_cast<int>(p.picture), previous);
                    previous = static_cast<int>(p.picture);
                    if (p.picture == Picture::night) {
                        ++nights;
                        // The night holds no months, so it is skipped before the overlap and
                        // coverage checks.
                        EXPECT_EQ(p.months, 0);
                        continue;
                    }
                    EXPECT_NE(p.months, 0);
                    EXPECT_EQ(seen & p.months, 0) << "a month twice";
                    seen |= p.months;
                }
                EXPECT_EQ(seen, allMonths);
                EXPECT_EQ(nights, night ? 1 : 0);
                const bool tropics = latitude > -23.5 && latitude < 23.5;
                // Summer is always there; outside the tropics each chosen season adds one picture,
                // inside none. For example, subset 5 at 48.1 with the night gives 1 + 1 + 2 = 4.
                const unsigned seasons = tropics ? 0u : static_cast<unsigned>(std::popcount(unsigned(subset)));
                EXPECT_EQ(plan.size(), 1u + (night ? 1u : 0u) + seasons);
            }
        }
    }
}

// South of the equator each season's months are the north's moved by six, so winter 11 becomes 5;
// at 12.0 only summer and the night remain.
TEST(SeasonPlan, TheSeasonsOfEachHemisphere) {
    const struct {
        const char* seasons;
        bool night;
        double latitude;
        const char* plan;
    } cases[] = {
        {"winter,hardwinter", true, 48.1, "summer 3,4,5,6,7,8,9,10 | winter 11 | hardwinter 1,2,12 | night"},
        {"winter,hardwinter", true, -41.3, "summer 1,2,3,4,9,10,11,12 | winter 5 | hardwinter 6,7,8 | night"},
        {"winter,hardwinter", true, 12.0, "summer 1,2,3,4,5,6,7,8,9,10,11,12 | night"},
        {"spring,fall,winter,hardwinter", false, 60.0,
         "summer 6,7,8 | spring 3,4,5 | fall 9,10 | winter 11 | hardwinter 1,2,12"},
        {"spring,fall,winter,hardwinter", false, -60.0,
         "summer 1,2,12 | spring 9,10,11 | fall 3,4 | winter 5 | hardwinter 6,7,8"},
        {"fall", false, 50.0, "summer 1,2,3,4,5,6,7,8,11,12 | fall 9,10"},
        {"", true, 50.0, "summer 1,2,3,4,5,6,7,8,9,10,11,12 | night"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(described(picturePlan(chosen(c.seasons, c.night), c.latitude)), c.plan)
            << c.seasons << " at " << c.latitude;
    }
}

TEST(SeasonPlan, ChangedMonthsAndTheirTexts) {
    SeasonSettings settings = chosen("winter,hardwinter", true);
    // Month 12 moves from hard winter to winter; both rows are set so that no month is given
    // twice.
    settings.months[static_cast<int>(Season::winter)] = monthBit(11) | monthBit(12);
    settings.months[static_cast<int>(Season::hardwinter)] = monthBit(1) | monthBit(2);
    const auto north = picturePlan(settings, 47.0);
    EXPECT_EQ(described(north), "summer 3,4,5,6,7,8,9,10 | winter 11,12 | hardwinter 1,2 | night");
    EXPECT_EQ(variationText(north[0]), "March,April,May,June,July,August,September,October");
    EXPECT_EQ(variationText(north[1]), "November,December");
    EXPECT_EQ(variationText(north[3]), "Night");
    EXPECT_EQ(planText(north), "summer.3.4.5.6.7.8.9.10/winter.11.12/hardwinter.1.2/night");
    // In the south every month moves by six: winter 11,12 becomes 5,6, hard winter 1,2 becomes
    // 7,8, and summer is listed from 9 round to 4.
    EXPECT_EQ(planText(picturePlan(settings, -47.0)), "summer.9.10.11.12.1.2.3.4/winter.5.6/hardwinter.7.8/night");
    // Nothing chosen, or the tropics without a night: the block is as without seasons.
    EXPECT_EQ(planText(picturePlan(SeasonSettings{}, 47.0)), "");
    EXPECT_EQ(planText(picturePlan(chosen("winter"), 5.0)), "");
}

TEST(SeasonSettings, ListsMonthsAndTheirFaults) {
    SeasonSettings settings;
    // Case and the spaces around names are ignored; no fault comes back as an empty optional.
    EXPECT_FALSE(readSeasonList(" Winter , HARDWINTER ", settings));
    EXPECT_TRUE(settings.has(Season::winter) && settings.has(Season::hardwinter) && !settings.has(Season::spring));
    EXPECT_FALSE(readSeasonList("none", settings));
    EXPECT_FALSE(settings.any());
    // Summer is the base picture, not a season that can be chosen, so naming it is a fault.
    const auto fault = readSeasonList("winter,summer", settings);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, "\"summer\" is no season (spring, fall, winter, hardwinter)");

    EXPECT_EQ(readMonthList("12, 1,2"), monthBit(12) | monthBit(1) | monthBit(2));
    // Empty input, months outside 1 to 12, an empty item, a month name and a fraction are each
    // refused.
    for (const char* bad : {"", "0", "13", "1,,2", "May", "1.5"}) EXPECT_FALSE(readMonthList(bad)) << bad;

    SeasonSettings table;
    EXPECT_FALSE(monthTableFault(table));
    // Winter's 12 clashes with hard winter's default months, which still hold 12.
    table.months[static_cast<int>(Season::winter)] = monthBit(11) | monthBit(12);
    const auto twice = monthTableFault(table);
    ASSERT_TRUE(twice);
    EXPECT_EQ(*twice, "month 12 is given to both winter and hardwinter");
}

}  // namespace
}  // namespace ts::test
