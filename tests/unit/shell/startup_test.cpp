/*
 * Checks how startup reads maps.ini from a program directory into a JobState and a Startup result:
 * the service and version lines, the numeric settings and their clamps, the texts the window
 * shows, and the errors and notices it reports. Each case writes a file through test::ProgramDir,
 * calls startup(state, dir.path()) once, and then inspects the returned status, the state fields
 * and the window values. Errors and notices are compared as text that begins with the path of
 * maps.ini, so their wording is part of what is tested.
 */
#include "core/shell/startup.h"

#include <gtest/gtest.h>

#include "core/tiles/tile_address.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

// Holds both outputs of one startup call: the state it fills and the value it returns.
struct Read {
    JobState state;
    Startup result;
};

// Runs startup on a maps.ini that holds exactly content, with every line ending made CRLF, and
// returns what it produced.
Read readIni(const QString& content) {
    test::ProgramDir dir(content);
    // The file exactly as given, without the line the test directory adds.
    QByteArray exact = content.toUtf8();
    // The order matters: CRLF is first folded to LF, then every LF becomes CRLF. For example
    // "a\r\nb\n" becomes "a\r\nb\r\n" and not "a\r\r\nb\r\n".
    exact.replace("\r\n", "\n").replace("\n", "\r\n");
    dir.write("maps.ini", exact);
    Read read;
    // startup fills read.state in place, while the returned value goes into read.result.
    read.result = startup(read.state, dir.path());
    return read;
}

// Each row is a whole maps.ini. Keys may be upper or lower case, blanks may stand around "=", and
// ";" may separate the parts. The version keeps its inner "=" and blanks ("v=55", "Key Value"),
// and a line without DELTA_LAT_PIXEL gives a shift of 0.
TEST(MapsIni, SplitsServiceLinesOfEveryForm) {
    const struct {
        const char* line;
        const char* service;
        const char* version;
        std::int16_t deltalatpixel;
    } cases[] = {
        {"SERVICE=google.com VERSION=v=55", "google.com", "v=55", 0},
        {"SERVICE = google.com VERSION = v=55 DELTA_LAT_PIXEL = 2", "google.com", "v=55", 2},
        {"SERVICE=virtualearth.net;VERSION=?g=45;DELTA_LAT_PIXEL=1", "virtualearth.net", "?g=45", 1},
        {"service=herold.at version=Key Value", "herold.at", "Key Value", 0},
        {"SERVICE=goyellow.de  VERSION=2008", "goyellow.de", "2008", 0},
        {"SERVICE=GOOGLE.COM VERSION=x", "google.com", "x", 0},  // taken in the letter case of addresses
        {"SERVICE=google.com VERSION=v DELTA_LAT_PIXEL=-3", "google.com", "v", -3},
        {"SERVICE=google.com VERSION=v DELTA_LAT_PIXEL=2.5", "google.com", "v", 2},  // halves to even
    };
    for (const auto& c : cases) {
        const Read read = readIni(c.line);
        // The error text goes into the failure message, so a refused row shows the reason.
        EXPECT_EQ(read.result.status, Startup::Status::ok) << c.line << ": " << read.result.error.toStdString();
        EXPECT_EQ(read.state.service, c.service) << c.line;
        EXPECT_EQ(read.state.version, c.version) << c.line;
        EXPECT_EQ(read.state.deltalatpixel, c.deltalatpixel) << c.line;
    }
}

TEST(MapsIni, HashDisablesOnlyServiceLines) {
    // A "#" anywhere on a SERVICE line sets that line aside, whether it stands at the start or
    // after the version as on the third line, so the second line's service stays. The same sign
    // before QUALITY or COMPRESSION does not set the line aside: quality is on and compression is
    // 70.
    const Read read = readIni(
        "#SERVICE=virtualearth.net VERSION=1\n"
        "SERVICE=google.com VERSION=v=55\n"
        "SERVICE=herold.at VERSION=k # the old key\n"
        "# QUALITY=1\n"
        "#COMPRESSION=70\n");
    EXPECT_EQ(read.result.status, Startup::Status::ok);
    EXPECT_EQ(read.state.service, "google.com");
    EXPECT_EQ(read.state.version, "v=55");
    EXPECT_TRUE(read.result.window.quality);
    EXPECT_EQ(read.state.compression, 70);
}

// A later SERVICE line replaces the service and the version. A line without DELTA_LAT_PIXEL leaves
// the earlier line's shift of 4 in place instead of resetting it to 0.
TEST(MapsIni, LastServiceLineWinsAndKeepsAnEarlierShift) {
    const Read read = readIni(
        "SERVICE=google.com VERSION=a DELTA_LAT_PIXEL=4\n"
        "SERVICE=goyellow.de VERSION=b\n");
    EXPECT_EQ(read.state.service, "goyellow.de");
    EXPECT_EQ(read.state.version, "b");
    EXPECT_EQ(read.state.deltalatpixel, 4);
}

TEST(MapsIni, ReadsSettingsAsTheWindowShowsThem) {
    const struct {
        const char* lines;
        std::int16_t compression;
        // The compression text has no leading blank, while the border text below carries one, as
        // in " 2".
        const char* compressionText;
        std::int16_t border;
        const char* borderText;
        // MASK=1 turns the mask on and randEnabled off. A BORDER line before it ends at 0, while
        // one after it is kept: "MASK=1\nBORDER=3" gives 3.
        bool quality, mask, randEnabled;
    } cases[] = {
        // Without a COMPRESSION line: the default, 85; a value outside 50..100 is kept within.
        {"", 85, "85", 0, " 0", false, false, true},
        {"COMPRESSION=30", 50, "50", 0, " 0", false, false, true},
        {"COMPRESSION=150", 100, "100", 0, " 0", false, false, true},
        {"COMPRESSION = 85.5", 86, "86", 0, " 0", false, false, true},
        {"COMPRESSION=84.5", 84, "84", 0, " 0", false, false, true},
        {"BORDER=-2", 85, "85", 0, " 0", false, false, true},
        {"BORDER=2", 85, "85", 2, " 2", false, false, true},
        {"BORDER=1 2", 85, "85", 12, " 12", false, false, true},  // blanks are ignored in numbers
        {"QUALITY=10", 85, "85", 0, " 0", true, false, true},
        {"HIGHQUALITY=1", 85, "85", 0, " 0", true, false, true},
        {"QUALITY=1\nQUALITY=yes", 85, "85", 0, " 0", true, false, true},
        {"QUALITY=1\nQUALITY=0", 85, "85", 0, " 0", false, false, true},
        {"BORDER=3\nMASK=1", 85, "85", 0, " 0", false, true, false},
        {"MASK=1\nBORDER=3", 85, "85", 3, " 3", false, true, false},
        {"MASK=1\nMASK=0", 85, "85", 0, " 0", false, false, false},  // the border field keeps its state
        // The value text replaces the line for the keys after it: a compression line that
        // mentions MASK names no mask setting once the value is taken.
        {"COMPRESSION=70 MASK", 70, "70", 0, " 0", false, false, true},
        {"BORDER=1 QUALITY", 85, "85", 1, " 1", true, false, true},
    };
    for (const auto& c : cases) {
        const Read read = readIni(QStringLiteral("SERVICE=google.com VERSION=v\n") + c.lines);
        ASSERT_EQ(read.result.status, Startup::Status::ok) << c.lines << read.result.error.toStdString();
        EXPECT_EQ(read.state.compression, c.compression) << c.lines;
        EXPECT_EQ(read.result.window.compressionText, c.compressionText) << c.lines;
        EXPECT_EQ(read.state.border, c.border) << c.lines;
        EXPECT_EQ(read.result.window.borderText, c.borderText) << c.lines;
        EXPECT_EQ(read.result.window.quality, c.quality) << c.lines;
        EXPECT_EQ(read.result.window.maskmodus, c.mask) << c.lines;
        EXPECT_EQ(read.result.window.randEnabled, c.randEnabled) << c.lines;
    }
}

// Without a CONNECTIONS line the count is 4. Key case and blanks around "=" do not matter, and the
// last line wins: 8 then 2 gives 2.
TEST(MapsIni, ReadsTheTransfersInFlight) {
    const struct {
        const char* lines;
        int connections;
    } cases[] = {
        {"", 4},
        {"CONNECTIONS=1", 1},
        {"connections = 16", 16},
        {"CONNECTIONS=8\nCONNECTIONS=2", 2},
        {"BORDER=2\nCONNECTIONS=6\nMASK=0", 6},  // beside the other keys, touching none of them
    };
    for (const auto& c : cases) {
        const Read read = readIni(QStringLiteral("SERVICE=google.com VERSION=v\n") + c.lines);
        ASSERT_EQ(read.result.status, Startup::Status::ok) << c.lines << read.result.error.toStdString();
        EXPECT_EQ(read.state.source.connections, c.connections) << c.lines;
    }
    // Reads the mixed row again to look at its neighbours: BORDER=2 keeps its 2, and MASK=0 leaves
    // the mask off.
    const Read mixed = readIni("SERVICE=google.com VERSION=v\nBORDER=2\nCONNECTIONS=6\nMASK=0");
    EXPECT_EQ(mixed.state.border, 2);
    EXPECT_FALSE(mixed.result.window.maskmodus);
}

// Without these lines the timeout is 60 seconds and the rate is 8. The rate may be a fraction, and
// 0 is accepted.
TEST(MapsIni, ReadsTheDeadlineAndThePace) {
    const struct {
        const char* lines;
        int timeout;
        double rate;
    } cases[] = {
        {"", 60, 8},  // the defaults
        {"TIMEOUT=5", 5, 8},
        {"timeout = 3600", 3600, 8},
        {"RATE=2.5", 60, 2.5},
        {"RATE=0", 60, 0},  // no limit
        {"TIMEOUT=20\nRATE=1\nCONNECTIONS=2", 20, 1},
    };
    for (const auto& c : cases) {
        const Read read = readIni(QStringLiteral("SERVICE=google.com VERSION=v\n") + c.lines);
        ASSERT_EQ(read.result.status, Startup::Status::ok) << c.lines << read.result.error.toStdString();
        EXPECT_EQ(read.state.source.net.timeout, c.timeout) << c.lines;
        EXPECT_DOUBLE_EQ(read.state.source.net.rate, c.rate) << c.lines;
    }
    // A service's version may hold the words: only lines that start with them are read.
    const Read version = readIni("SERVICE=google.com VERSION=rate=3&timeout=1");
    // Both defaults stay, because those words stand inside the version text rather than at the
    // start of a line.
    EXPECT_EQ(version.state.source.net.timeout, 60);
    EXPECT_DOUBLE_EQ(version.state.source.net.rate, 8);
}

TEST(MapsIni, LaterKeysSeeOnlyTheTextAfterTheServiceValues) {
    // "MASK=1" before VERSION belongs to the identifier and is cut away; the text after VERSION=
    // is what the following keywords look at.
    const Read read = readIni("SERVICE=google.com MASK=1 VERSION=v BORDER=2");
    // Everything between SERVICE= and VERSION becomes the service id, the blank and "MASK=1"
    // included.
    EXPECT_EQ(read.state.service, "google.com MASK=1");
    EXPECT_EQ(read.state.version, "v BORDER=2");
    // BORDER=2 still takes effect, although it is also part of the version text.
    EXPECT_EQ(read.state.border, 2);
    EXPECT_FALSE(read.result.window.maskmodus);
}

TEST(MapsIni, RefusesAnUnknownServiceNamingFileAndLine) {
    const struct {
        const char* content;
        const char* where;  // after the path of maps.ini
    } cases[] = {
        {"", ": no SERVICE line (one of google.com, virtualearth.net, herold.at, goyellow.de)"},
        {"#SERVICE=google.com VERSION=v", ": no SERVICE line"},
        {"BORDER=1\nSERVICE=google.com, VERSION=v", ", line 2: SERVICE \"google.com,\" is none of google.com, "},
        {"SERVICE=example.org VERSION=v", ", line 1: SERVICE \"example.org\" is none of "},
    };
    for (const auto& c : cases) {
        // Built with ProgramDir directly rather than through readIni. The rows still expect the
        // content's own lines to keep their numbers.
        test::ProgramDir dir(QString::fromLatin1(c.content));
        JobState state;
        const Startup result = startup(state, dir.path());
        EXPECT_EQ(result.status, Startup::Status::serviceNotConfigured) << c.content;
        // startsWith lets a row give only the beginning of a list of services that runs on.
        EXPECT_TRUE(result.error.startsWith("Service not configured\n" + dir.file("maps.ini") + c.where))
            << qPrintable(result.error);
    }
}

// An id is accepted without regard to case and is stored in lower case, so each mixed-case id here
// ends as its lower-case form. An accepted id makes the source builtin, and the row id equals the
// stored service.
TEST(MapsIni, AnAcceptedServiceTakesTheLetterCaseOfTileAddresses) {
    for (const char* id : {"Google.com", "VIRTUALEARTH.NET", "herold.AT"}) {
        const Read read = readIni(QStringLiteral("SERVICE=%1 VERSION=v\nCOMPRESSION=85").arg(id));
        ASSERT_EQ(read.result.status, Startup::Status::ok) << id;
        EXPECT_EQ(read.state.service, QString::fromLatin1(id).toLower());
        EXPECT_TRUE(read.state.source.builtin) << id;
        EXPECT_EQ(read.state.source.row.id, read.state.service) << id;
    }
}

TEST(MapsIni, CompressionDefaultsAndRangeAreToldAndANonNumberIsRefused) {
    const struct {
        const char* lines;
        const char* notice;  // after the path of maps.ini; empty: none
    } cases[] = {
        {"", ": no COMPRESSION line: 85 is used"},
        {"COMPRESSION=85", ""},
        {"COMPRESSION=20", ", line 2: COMPRESSION 20 is kept within 50..100: 50 is used"},
        {"COMPRESSION=150", ", line 2: COMPRESSION 150 is kept within 50..100: 100 is used"},
    };
    for (const auto& c : cases) {
        test::ProgramDir dir(QStringLiteral("SERVICE=google.com VERSION=v\n") + c.lines);
        JobState state;
        const Startup result = startup(state, dir.path());
        ASSERT_EQ(result.status, Startup::Status::ok) << c.lines;
        // An empty notice text means the row expects no notice at all.
        if (*c.notice) {
            EXPECT_EQ(result.notices, QStringList{dir.file("maps.ini") + c.notice});
        } else {
            EXPECT_TRUE(result.notices.isEmpty()) << qPrintable(result.notices.join('|'));
        }
    }
    // A value that is no number, whether letters, nothing, or digits after a letter as in "x85",
    // is a configError with this exact message.
    for (const char* value : {"abc", "", "x85"}) {
        test::ProgramDir dir(QStringLiteral("SERVICE=google.com VERSION=v\nCOMPRESSION=%1").arg(value));
        JobState state;
        const Startup result = startup(state, dir.path());
        EXPECT_EQ(result.status, Startup::Status::configError) << value;
        EXPECT_EQ(result.error, QStringLiteral("%1, line 2: COMPRESSION takes a number 50..100, not \"%2\"")
                                    .arg(dir.file("maps.ini"), value));
    }
}

// Each row gives only part of the message, and the path of maps.ini must appear as well. The
// values that "lie outside" pass the int16 range (40000, 32768, -40000). CONNECTIONS must be a
// whole number in 1..16, TIMEOUT whole seconds in 1..3600, and RATE 0 or a value in 0.01..1000.
TEST(MapsIni, ReportsLinesItCannotRead) {
    const struct {
        const char* content;
        const char* says;
    } cases[] = {
        {"SERVICE=google.com", "line 1: SERVICE line has no VERSION"},
        {"COMPRESSION=80\nSERVICE google.com VERSION=1", "line 2: SERVICE line has no \"=\" before VERSION"},
        {"SERVICE=google.com DELTA_LAT_PIXEL=1 VERSION=v", "line 1: DELTA_LAT_PIXEL must follow VERSION="},
        {"SERVICE=google.com VERSION=v DELTA_LAT_PIXEL=two", "line 1: DELTA_LAT_PIXEL \"two\" is not a number"},
        {"SERVICE=google.com VERSION=v DELTA_LAT_PIXEL=40000", "line 1: DELTA_LAT_PIXEL value lies outside"},
        {"SERVICE=google.com VERSION=v\nCOMPRESSION=32768", "line 2: COMPRESSION value lies outside"},
        {"SERVICE=google.com VERSION=v\n\nBORDER=-40000", "line 3: BORDER value lies outside"},
        {"SERVICE=google.com VERSION=v\nCONNECTIONS=0", "line 2: CONNECTIONS takes a whole number 1..16, not \"0\""},
        {"SERVICE=google.com VERSION=v\nCONNECTIONS=17", "line 2: CONNECTIONS takes a whole number 1..16, not \"17\""},
        {"SERVICE=google.com VERSION=v\nCONNECTIONS=4.5", "line 2: CONNECTIONS takes a whole number"},
        {"SERVICE=google.com VERSION=v\nCONNECTIONS", "line 2: CONNECTIONS takes a whole number"},
        {"SERVICE=google.com VERSION=v\nTIMEOUT=0", "line 2: TIMEOUT takes whole seconds 1..3600, not \"0\""},
        {"SERVICE=google.com VERSION=v\nTIMEOUT=3601", "line 2: TIMEOUT takes whole seconds 1..3600"},
        {"SERVICE=google.com VERSION=v\nTIMEOUT=1.5", "line 2: TIMEOUT takes whole seconds"},
        {"SERVICE=google.com VERSION=v\nRATE=-1",
         "line 2: RATE takes requests a second 0.01..1000 (0: no limit), not \"-1\""},
        {"SERVICE=google.com VERSION=v\nRATE=0.000000001", "line 2: RATE takes requests a second 0.01..1000"},
        {"SERVICE=google.com VERSION=v\nRATE=fast", "line 2: RATE takes requests a second"},
        {"SERVICE=google.com VERSION=v\nRATE=1001", "line 2: RATE takes requests a second"},
    };
    for (const auto& c : cases) {
        const Read read = readIni(c.content);
        EXPECT_EQ(read.result.status, Startup::Status::configError) << c.content;
        EXPECT_TRUE(read.result.error.contains("maps.ini")) << read.result.error.toStdString();
        EXPECT_TRUE(read.result.error.contains(c.says)) << read.result.error.toStdString();
    }
}

// A directory without maps.ini is a configError, and startup still records that directory as
// basedir in the state.
TEST(MapsIni, AMissingFileIsReported) {
    JobState state;
    QTemporaryDir empty;
    const Startup result = startup(state, empty.path());
    EXPECT_EQ(result.status, Startup::Status::configError);
    EXPECT_TRUE(result.error.contains("maps.ini: cannot be opened"));
    EXPECT_EQ(state.basedir, empty.path());
}

// This file is written directly rather than through readIni, so the CRLF after the first line and
// the LF after the second stay mixed as given.
TEST(MapsIni, TakesCrLfAndLfLineEnds) {
    test::ProgramDir dir;
    dir.write("maps.ini", "SERVICE=google.com VERSION=v=1\r\nBORDER=2\nQUALITY=1");
    JobState state;
    const Startup result = startup(state, dir.path());
    EXPECT_EQ(result.status, Startup::Status::ok);
    EXPECT_EQ(state.version, "v=1");
    EXPECT_EQ(state.border, 2);
    EXPECT_TRUE(result.window.quality);
}

}  // namespace
}  // namespace ts
