/*
 * Runs tilescenery-cli as a child process through runCli against throwaway program directories,
 * each seeded with a maps.ini, and checks its standard output, standard error and exit code. The
 * tests cover tile counts for an area, the fields of the show step, refusals of bad options and
 * configuration, the clean step, the instance lock, saving the session, option value syntax, help
 * and version. Exit code 0 marks success and 2 a refusal.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "cli_run.h"
#include "core/app/instance_lock.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

// One area in W,N,E,S order, used by most tests; with no border it counts 576 tiles.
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
    // Each case puts its options before the area, and the count is printed alone on one line.
    for (const auto& c : cases) {
        const test::ProgramRun run = test::runCli(dir, c.options + area);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.count) << c.options.join(' ').toStdString();
    }
    // Nothing to do: the usage rather than the count of no area.
    const test::ProgramRun idle = test::runCli(dir, {});
    EXPECT_EQ(idle.exitCode, 2);
    // The message starts with what is missing and then goes on to the usage text.
    EXPECT_TRUE(idle.err.startsWith("tilescenery-cli: give an area (--corners W,N,E,S or AREA.kml) or a step\n"))
        << qPrintable(idle.err);
    EXPECT_TRUE(idle.err.contains("Usage: tilescenery-cli")) << qPrintable(idle.err);
    // A bare count step without an area is not refused: it prints 0.
    EXPECT_EQ(test::runCli(dir, {"count"}).out, "0\n");  // no area, no tiles

    // The border can also come from maps.ini: BORDER=1 gives the same 772 as --border 1.
    test::ProgramDir bordered("SERVICE=google.com VERSION=v\nBORDER=1");
    EXPECT_EQ(test::runCli(bordered, area).out, "772\n");
    EXPECT_EQ(test::runCli(bordered, QStringList{"--mask"} + area).out, "576\n");  // mask mode sets the border to 0
}

TEST(Cli, ShowsTheFieldsAsTheWindowWould) {
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nCOMPRESSION=85\nBORDER=2");
    // --compression 30 lies below the range 50..100, so show prints 50 and one warning goes to
    // standard error; the border of 2 comes from maps.ini.
    const test::ProgramRun run = test::runCli(dir, area + QStringList{"--compression", "30", "show", "count"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // show prints one key=value line per field, then count adds the tile total; scenery stays
    // empty when the area comes from --corners.
    EXPECT_EQ(run.out,
              "west=11.5\nnorth=48.2\neast=11.6\nsouth=48.1\nscenery=\ntiles=826\ncompression=50\nborder=2\n"
              "high-quality=0\nmask=0\n826\n");
    // Even without an area, show prints the two flags as its last lines.
    EXPECT_TRUE(test::runCli(dir, {"--high-quality", "--mask", "show"}).out.endsWith("high-quality=1\nmask=1\n"));
    EXPECT_EQ(run.err, "tilescenery-cli: --compression 30 is kept within 50..100: 50 is used\n");
    const test::ProgramRun high = test::runCli(dir, {"--compression", "250", "show"});
    EXPECT_TRUE(high.out.contains("compression=100\n"));
    EXPECT_EQ(high.err, "tilescenery-cli: --compression 250 is kept within 50..100: 100 is used\n");
    // A value inside the range passes unchanged, with nothing on standard error.
    const test::ProgramRun within = test::runCli(dir, {"--compression", "75", "show"});
    EXPECT_TRUE(within.out.contains("compression=75\n"));
    EXPECT_EQ(within.err, "");
}

TEST(Cli, RefusesBadUsageAndConfiguration) {
    // good turns mask mode on through its MASK line, which makes any --border other than 0 a
    // conflict; noService lacks SERVICE and broken lacks VERSION.
    test::ProgramDir good("SERVICE=google.com VERSION=v\nMASK=1\nCOMPRESSION=85");
    test::ProgramDir noService("BORDER=1");
    test::ProgramDir broken("SERVICE=google.com");
    const struct {
        // Held by reference; the three directories are declared before the table and outlive it.
        const test::ProgramDir& dir;
        QStringList arguments;
        QString says;
    } cases[] = {
        {noService, area, "Service not configured\n" + noService.file("maps.ini") + ": no SERVICE line"},
        {broken, area, "maps.ini, line 1: SERVICE line has no VERSION"},
        {good, {"--border", "-1"}, "--border takes a whole number"},
        {good, {"--border", "2", "count"}, "maps.ini turns mask mode on (its MASK line)"},
        {good, {"--mask", "--border", "2", "count"}, "--border: --mask keeps the border width at 0"},
        {good, {"--border=x"}, "--border takes a whole number of digits, not \"x\""},
        {good, {"--border="}, "--border takes a whole number of digits, not \"\""},
        {good, {"--mask=1"}, "--mask takes no value"},
        {good, {"--corners"}, "--corners needs a value"},
        {good, {"--corners", "1,2,3"}, "--corners takes four numbers"},
        {good, {"--corners", "a,2,3,4"}, "\"a\" is not a number"},
        {good, {"--frobnicate"}, "unknown option --frobnicate"},
        {good, {"--connections", "0"}, "--connections takes a number 1..16, not \"0\""},
        {good, {"--connections", "17"}, "--connections takes a number 1..16, not \"17\""},
        {good, {"--connections", "four"}, "--connections takes a whole number"},
        {good, {"--cookies"}, "--cookies needs a value"},
        {good, {"--timeout", "0"}, "--timeout takes whole seconds 1..3600, not \"0\""},
        {good, {"--timeout=soon"}, "--timeout takes whole seconds 1..3600, not \"soon\""},
        {good, {"--rate", "-2"}, "--rate takes requests a second 0.01..1000 (0: no limit), not \"-2\""},
        {good, {"--rate", "1e-11"}, "--rate takes requests a second 0.01..1000 (0: no limit), not \"1e-11\""},
        {good, {"--rate"}, "--rate needs a value"},
        {good, {"counts"}, "unknown step \"counts\""},
        {good, {"show", "Isar.kml"}, "\"Isar.kml\": the area file comes before the steps"},
        {good, {"a.kml", "b.kml"}, "\"b.kml\": one area file at a time"},
        {good, {"--name", "Mü", "count"}, "--name: Sceneryname contain invalid letters"},
        // Corners the import would refuse, or in the wrong order.
        {good,
         {"--corners", "11.6,48.2,11.5,48.1"},
         "tilescenery-cli: --corners: west 11.6 must be less than east 11.5"},
        {good, {"--corners", "11.5,48.1,11.6,48.2"}, "--corners: north 48.1 must be greater than south 48.2"},
        {good, {"--corners", "400,48.2,401,48.1"}, "--corners: west 400 lies outside -180..180"},
        {good, {"--corners", "11.5,1e308,11.6,48.1"}, "--corners: north 1e+308 lies outside -90..90"},
        // A count beyond what a run can take, refused before any request.
        {good,
         {"--no-mask", "--border", "32767", "--corners", "11.5,48.2,11.6,48.1", "download"},
         "the area with border width 32767 has 4"},
    };
    // Every refusal exits with 2, prints nothing on standard output and writes exactly one
    // prefixed message.
    for (const auto& c : cases) {
        const test::ProgramRun run = test::runCli(c.dir, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(c.says);
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // One message, in the form every message has.
        EXPECT_TRUE(run.err.startsWith("tilescenery-cli: ")) << run.err.toStdString();
        EXPECT_EQ(run.err.count("tilescenery-cli: "), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(Cli, CleanDeletesTheBuildsWorkingFiles) {
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nCOMPRESSION=85");
    // The test expects the upper-case .INF to be deleted along with the .bmp and .tif, while
    // keep.txt stays.
    for (const char* name : {"temp/15_000000.bmp", "temp/15_000000.INF", "temp/15_000000.tif", "temp/keep.txt"}) {
        dir.write(name, "x");
    }
    const test::ProgramRun run = test::runCli(dir, {"clean"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains("Deleted the build's working files")) << qPrintable(run.out);
    EXPECT_EQ(QDir(dir.file("temp")).entryList(QDir::Files), QStringList{"keep.txt"});
}

TEST(Cli, RefusesASecondCopyOnTheSameProgramDirectory) {
    test::ProgramDir dir;
    test::ProgramDir other;
    // Holds the lock on dir as a running copy would, so every writing step on dir must refuse
    // while other stays free.
    InstanceLock running(dir.path());
    ASSERT_TRUE(running.acquired());
    for (const char* step : {"download", "build", "overview", "clean"}) {
        const test::ProgramRun refused = test::runCli(dir, area + QStringList{QString::fromLatin1(step)});
        EXPECT_EQ(refused.exitCode, 2) << step;
        EXPECT_TRUE(refused.err.contains("Another copy of TileScenery is running")) << step;
    }
    // The lock covers only its own directory, so clean on another program directory succeeds.
    EXPECT_EQ(test::runCli(other, area + QStringList{"clean"}).exitCode, 0);
    // Counting and showing write nothing: they work beside the running copy (a window under Xvfb
    // that nobody sees, for one).
    const test::ProgramRun counted = test::runCli(dir, area + QStringList{"count", "show"});
    EXPECT_EQ(counted.exitCode, 0) << counted.err.toStdString();
    // count comes first among the steps, so its 576 line leads the output before the fields of
    // show.
    EXPECT_TRUE(counted.out.startsWith("576\n")) << counted.out.toStdString();
}

TEST(Cli, ASessionThatCannotBeSavedIsWarnedOnceWithTheFileAndTheCause) {
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nBORDER=0");
    // Writing a file inside cookies.txt makes cookies.txt a directory, so the session cannot be
    // saved under that name.
    dir.write("cookies.txt/in-the-way", "");  // the session's file cannot be replaced
    dir.write("export.txt",
              "# Netscape HTTP Cookie File\n.google.com\tTRUE\t/\tFALSE\t0\tA\t1\n"
              ".google.com\tTRUE\t/\tFALSE\t0\tB\t2\n");
    // The count still succeeds; the only effect is a warning naming the session file, and it
    // appears exactly once.
    const test::ProgramRun run = test::runCli(dir, area + QStringList{"--cookies", dir.file("export.txt"), "count"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "576\n");
    EXPECT_EQ(run.err.count("The session could not be saved: " + dir.file("cookies.txt") + ": "), 1)
        << run.err.toStdString();
}

TEST(Cli, TakesAValueAfterTheOptionOrAfterAnEqualsSign) {
    // This maps.ini turns mask on, so the cases that set a border pass --no-mask first.
    test::ProgramDir dir("SERVICE=google.com VERSION=v\nBORDER=0\nMASK=1");
    const struct {
        QStringList arguments;
        const char* out;
    } cases[] = {
        {{"--no-mask", "--corners", "-122.2,37.5,-122.1,37.4", "--border", "1", "show"}, "border=1"},
        {{"--no-mask", "--corners=-122.2,37.5,-122.1,37.4", "--border=1", "show"}, "border=1"},
        {{"--corners=-122.2,37.5,-122.1,37.4", "--compression=75", "show"}, "compression=75"},
        {{"--corners=-122.2,37.5,-122.1,37.4", "--resume-at=7", "show"}, "tiles=7"},
        {{"--base=" + dir.path(), "--corners=-122.2,37.5,-122.1,37.4", "show"}, "west=-122.2\nnorth=37.5"},
    };
    // Every spelling must be accepted; --resume-at=7 shows up as tiles=7 in the output of show.
    for (const auto& c : cases) {
        const test::ProgramRun run = test::runCli(dir, c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.out)) << c.arguments.join(' ').toStdString() << "\n" << run.out.toStdString();
    }
}

TEST(Cli, HelpAndVersionDescribeTheProgram) {
    test::ProgramDir dir;
    // The short -h must print the same help as --help, including both spellings of --corners and
    // the --version option.
    for (const char* option : {"--help", "-h"}) {
        const test::ProgramRun run = test::runCli(dir, {option});
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_TRUE(run.out.contains("--corners W,N,E,S")) << option;
        EXPECT_TRUE(run.out.contains("--corners=-122.2,37.5,-122.1,37.4")) << option;
        EXPECT_TRUE(run.out.contains("--version")) << option;
    }
    const test::ProgramRun version = test::runCli(dir, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version line is compared whole, program name included.
    EXPECT_EQ(version.out, "tilescenery-cli 2.7\n");
}

}  // namespace
}  // namespace ts
