/*
 * Tests how startup reads SEASONS, NIGHT and the SEASON_MONTHS_ keys from maps.ini into
 * state.seasons. A valid file gives the chosen seasons, the night flag and each season's months. A
 * refused one gives a configError status whose message ends with the expected text. By default
 * winter is November and hard winter December to February.
 */
#include "core/shell/season_config.h"

#include <gtest/gtest.h>

#include "core/shell/startup.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

// The chosen seasons as a list, the night, the winter's and hard winter's months, and the fault.
TEST(SeasonConfig, MapsIniChoosesSeasonsNightAndMonths) {
    // The months are MonthSet bit sets built with monthBit. They are zero in the error cases,
    // where they are never compared.
    const struct {
        const char* lines;
        const char* seasons;
        bool night;
        MonthSet winter;
        MonthSet hardwinter;
        const char* error;
    } cases[] = {
        {"", "", false, monthBit(11), monthBit(12) | monthBit(1) | monthBit(2), ""},
        {"SEASONS=winter,hardwinter\nNIGHT=1", "winter,hardwinter", true, monthBit(11),
         monthBit(12) | monthBit(1) | monthBit(2), ""},
        {"seasons = Spring, FALL\nnight = 0", "spring,fall", false, monthBit(11),
         monthBit(12) | monthBit(1) | monthBit(2), ""},
        {"SEASONS=winter\nSEASON_MONTHS_WINTER=11,12\nSEASON_MONTHS_HARDWINTER = 1, 2", "winter", false,
         monthBit(11) | monthBit(12), monthBit(1) | monthBit(2), ""},
        {"# SEASONS=winter", "", false, monthBit(11), monthBit(12) | monthBit(1) | monthBit(2), ""},
        {"SEASONS=winter,summer", "", false, 0, 0,
         "SEASONS: \"summer\" is no season (spring, fall, winter, hardwinter)"},
        {"NIGHT=yes", "", false, 0, 0, "NIGHT takes 1 or 0, not \"yes\""},
        {"SEASON_MONTHS_SUMMER=6", "", false, 0, 0,
         "SEASON_MONTHS_SUMMER: no such season (SEASON_MONTHS_SPRING, _FALL, _WINTER, _HARDWINTER)"},
        {"SEASON_MONTHS_WINTER=13", "", false, 0, 0,
         "SEASON_MONTHS_WINTER takes months 1..12 such as 12,1,2, not \"13\""},
        {"SEASON_MONTHS_WINTER=11,12", "", false, 0, 0,
         "SEASON_MONTHS: month 12 is given to both winter and hardwinter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        test::ProgramDir dir(QStringLiteral("SERVICE=google.com VERSION=v\n") + c.lines);
        JobState state;
        const Startup start = startup(state, dir.path());
        const QString error = QString::fromUtf8(c.error);
        // An error case stops here, so its seasons, night and months are not checked.
        if (!error.isEmpty()) {
            EXPECT_EQ(start.status, Startup::Status::configError);
            EXPECT_TRUE(start.error.endsWith(error)) << qPrintable(start.error);
            continue;
        }
        ASSERT_EQ(start.status, Startup::Status::ok) << qPrintable(start.error);
        QStringList seasons;
        // The chosen seasons are listed in allSeasons order under seasonName's spelling. So
        // "Spring, FALL" comes out as "spring,fall".
        for (const Season season : allSeasons) {
            if (state.seasons.has(season)) seasons << seasonName(season);
        }
        EXPECT_EQ(seasons.join(','), QString::fromUtf8(c.seasons));
        EXPECT_EQ(state.seasons.night, c.night);
        // Setting winter to 11,12 while hard winter keeps its default December gives a month held
        // by both, which is refused. The case that sets both keys apart is accepted.
        EXPECT_EQ(state.seasons.monthsOf(Season::winter), c.winter);
        EXPECT_EQ(state.seasons.monthsOf(Season::hardwinter), c.hardwinter);
    }
}

}  // namespace
}  // namespace ts
