/*
 * Tests how startup reads AREA and FEATHER from maps.ini into the job state, and how saveAreaMode
 * rewrites the AREA line. Each case writes a program directory whose maps.ini opens with a service
 * line, runs startup, then checks polygonmode, feather and the error text.
 */
#include "core/shell/area_settings.h"

#include <gtest/gtest.h>

#include "core/shell/startup.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

// With no lines the mode is box and the feather 128, and the last AREA line wins. Keys and values
// ignore case and spaces, and a refused value leaves both defaults.
TEST(AreaSettings, MapsIniSetsTheModeAndTheFeather) {
    const struct {
        const char* lines;
        bool polygon;
        int feather;
        const char* error;
    } cases[] = {
        {"", false, 128, ""},
        {"AREA=polygon", true, 128, ""},
        {"area = Polygon\nFEATHER = 0", true, 0, ""},
        {"AREA=polygon\nAREA=box\nfeather=2048", false, 2048, ""},
        {"AREA=circle", false, 128, "AREA takes polygon or box, not \"circle\""},
        {"FEATHER=2049", false, 128, "FEATHER takes a whole number 0..2048, not \"2049\""},
        {"FEATHER=-1", false, 128, "FEATHER takes a whole number 0..2048, not \"-1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        test::ProgramDir dir(QStringLiteral("SERVICE=google.com VERSION=v\n") + c.lines);
        JobState state;
        const Startup start = startup(state, dir.path());
        EXPECT_EQ(state.polygonmode, c.polygon);
        EXPECT_EQ(state.feather, c.feather);
        // Only the text after the first ": " is compared, so whatever leads the message is
        // ignored. An empty expected error means no message.
        EXPECT_EQ(start.error.section(": ", 1), QString::fromUtf8(c.error));
    }
}

TEST(AreaSettings, SavingTheModeReplacesOrAddsOneLineAndKeepsTheRest) {
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nBORDER=1");
    const QString ini = dir.file("maps.ini");
    // The lines end in CRLF here, and the appended AREA line takes CRLF too.
    dir.write("maps.ini", "SERVICE=google.com VERSION=v\r\nBORDER=1\r\n");  // without the test pace line
    // saveAreaMode returns false when it succeeds. With no AREA line in the file it appends one.
    ASSERT_FALSE(saveAreaMode(ini, true));
    EXPECT_EQ(dir.read("maps.ini"), "SERVICE=google.com VERSION=v\r\nBORDER=1\r\nAREA=polygon\r\n");
    ASSERT_FALSE(saveAreaMode(ini, false));
    EXPECT_EQ(dir.read("maps.ini"), "SERVICE=google.com VERSION=v\r\nBORDER=1\r\nAREA=box\r\n");

    // The indented, mixed-case AREA line is replaced where it stands with LF kept, and the last
    // line stays without a line end.
    dir.write("maps.ini", "SERVICE=google.com VERSION=v\n Area = box\nMASK=0");  // no line end at the end
    ASSERT_FALSE(saveAreaMode(ini, true));
    EXPECT_EQ(dir.read("maps.ini"), "SERVICE=google.com VERSION=v\nAREA=polygon\nMASK=0");
    JobState state;
    // The rewritten file reads back through startup as polygon mode.
    ASSERT_EQ(startup(state, dir.path()).status, Startup::Status::ok);
    EXPECT_TRUE(state.polygonmode);

    // A file in a directory that does not exist gives true, the failing result.
    EXPECT_TRUE(saveAreaMode(dir.file("missing/maps.ini"), true));
}

}  // namespace
}  // namespace ts
