#include <gtest/gtest.h>

#include "cli_run.h"
#include "core/app/instance_lock.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

const QStringList area{"--corners", "11.5,48.2,11.6,48.1"};

TEST(Cli, CountsTheTilesOfTheArea) {
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nBORDER=0");
    const struct {
        QStringList options;
        const char* count;
    } cases[] = {
        {{}, "576\n"},
        {{"--border", "1"}, "772\n"},
        {{"--high-quality", "--border", "2"}, "2554\n"},
        {{"--high-quality"}, "2304\n"},
    };
    for (const auto& c : cases) {
        const test::ProgramRun run = test::runCli(dir, c.options + area);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.count) << c.options.join(' ').toStdString();
    }
    EXPECT_EQ(test::runCli(dir, {}).out, "0\n");  // no area, no tiles

    test::ProgramDir bordered("SERVICE=google.com VERSION=v\nBORDER=1");
    EXPECT_EQ(test::runCli(bordered, area).out, "772\n");
    EXPECT_EQ(test::runCli(bordered, QStringList{"--mask"} + area).out, "576\n");  // mask mode sets the border to 0
}

TEST(Cli, ShowsTheFieldsAsTheWindowWould) {
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nCOMPRESSION=85\nBORDER=2");
    const test::ProgramRun run = test::runCli(dir, area + QStringList{"--compression", "30", "show", "count"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "west=11.5\nnorth=48.2\neast=11.6\nsouth=48.1\nscenery=\ntiles=826\ncompression=50\nborder=2\n826\n");
    EXPECT_TRUE(test::runCli(dir, {"--compression", "250", "show"}).out.contains("compression=100\n"));
    EXPECT_TRUE(test::runCli(dir, {"--compression", "75", "show"}).out.contains("compression=75\n"));
}

TEST(Cli, RefusesBadUsageAndConfiguration) {
    test::ProgramDir good("SERVICE=google.com VERSION=v\nMASK=1");
    test::ProgramDir noService("BORDER=1");
    test::ProgramDir broken("SERVICE=google.com");
    const struct {
        const test::ProgramDir& dir;
        QStringList arguments;
        const char* says;
    } cases[] = {
        {noService, area, "Service not configured"},
        {broken, area, "maps.ini, line 1: SERVICE line has no VERSION"},
        {good, {"--border", "-1"}, "--border takes a whole number"},
        {good, {"--border", "2"}, "border width is 0 in mask mode"},
        {good, {"--corners", "1,2,3"}, "--corners takes four numbers"},
        {good, {"--corners", "a,2,3,4"}, "\"a\" is not a number"},
        {good, {"--frobnicate"}, "unknown option --frobnicate"},
        {good, {"counts"}, "unknown step \"counts\""},
    };
    for (const auto& c : cases) {
        const test::ProgramRun run = test::runCli(c.dir, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.says;
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(Cli, RefusesASecondCopyOnTheSameProgramDirectory) {
    test::ProgramDir dir;
    test::ProgramDir other;
    InstanceLock running(dir.path());
    ASSERT_TRUE(running.acquired());
    const test::ProgramRun refused = test::runCli(dir, area);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("Another copy of TileScenery is running"));
    EXPECT_EQ(test::runCli(other, area).exitCode, 0);
}

TEST(Cli, HelpDescribesTheOptions) {
    test::ProgramDir dir;
    const test::ProgramRun run = test::runCli(dir, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("--corners W,N,E,S"));
}

}  // namespace
}  // namespace ts
