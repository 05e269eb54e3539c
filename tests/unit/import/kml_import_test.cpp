/*
 * Tests selectKml, which reads a KML file's first coordinates element and writes its bounding box
 * into four corner fields of the host, names the scenery after the file, counts tiles into the
 * state and the count field, and enables and focuses the download command. The fixture writes each
 * file into a temporary directory. test::RecordingHost stands in for the window by recording
 * texts, enabled flags, focus and messages. The cases cover letter case, CDATA and comments,
 * UTF-16 with a byte order mark, the regional number format, unsafe names and refused files. A
 * refused file leaves the fields, the counts and the download command as they were.
 */
#include "core/import/kml_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "core/geo/tile_area.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "program_dir.h"
#include "qt_print.h"
#include "recording_host.h"
#include "scoped_locale.h"

namespace ts {
namespace {

const QString dataDir = QStringLiteral(TS_IMPORT_DATA);

class KmlImport : public ::testing::Test {
protected:
    // Writes a KML file of that name into the test's directory and returns its path.
    QString kml(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because an ASSERT cannot stand in a function that returns a
        // value; after a failed open the path is still returned, and selectKml then meets a
        // missing or empty file.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when it leaves scope at the return, so the content is on disk before
        // the caller reads it.
        file.write(content);
        return path;
    }
    static QByteArray placemark(const char* coordinates) {
        // The coordinates text is inserted as given, so placemark("") yields an empty coordinates
        // element and not a missing one.
        return QByteArray("<kml><Placemark><LineString><coordinates>") + coordinates +
               "</coordinates></LineString></Placemark></kml>";
    }
    QStringList corners() const {
        // The corner fields run west longitude, north latitude, east longitude, south latitude:
        // the points -122.1,37.4 and -122.2,37.5 give -122.2, 37.5, -122.1, 37.4.
        return {host.text(Field::Text1), host.text(Field::Text2), host.text(Field::Text3), host.text(Field::Text4)};
    }

    // gtest builds a new fixture for each test, so every test gets its own directory, state and
    // host; the directory is removed with the fixture.
    QTemporaryDir dir;
    JobState state;
    test::RecordingHost host;
};

TEST_F(KmlImport, FillsTheAreaCountsTheTilesAndOffersTheDownload) {
    // The fields start disabled and the count starts at "0", so the checks below show that the
    // import enabled and overwrote them.
    host.texts[Field::Text7] = "0";
    for (Field f : {Field::Text1, Field::Text2, Field::Text3, Field::Text4, Field::Text5, Field::Text7}) {
        host.fieldEnabled[f] = false;
    }
    host.commandEnabled[Command::download] = false;

    ASSERT_TRUE(selectKml(state, host, dataDir + "/Isar.kml"));

    EXPECT_EQ(corners(), QStringList({"11.5", "48.2", "11.6", "48.1"}));
    EXPECT_EQ(state.scenename, "Isar");
    EXPECT_EQ(host.text(Field::Text5), "Isar");
    // The count field holds the number after one leading blank.
    EXPECT_EQ(host.text(Field::Text7), " 576");
    EXPECT_EQ(state.tilesleft, 576);
    // After a fresh import, the point to resume at equals the number of tiles left.
    EXPECT_EQ(state.resumeat, 576);
    // runinputs rebuilds the area from the state and the host; its first column and last row are
    // checked here.
    EXPECT_EQ(runinputs(state, host)->area.xmin, 17424);
    EXPECT_EQ(runinputs(state, host)->area.ymax, 11383);
    for (Field f : {Field::Text1, Field::Text2, Field::Text3, Field::Text4, Field::Text5, Field::Text7}) {
        // Streaming int(f) names the field that failed.
        EXPECT_TRUE(host.enabled(f)) << int(f);
    }
    EXPECT_TRUE(host.enabled(Command::download));
    // RecordingHost records a focused command as "command " followed by its number.
    EXPECT_EQ(host.focused, QStringLiteral("command %1").arg(int(Command::download)));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(KmlImport, CountsFromTheRoundedCornersWithTheBorderAndMode) {
    state.border = 1;
    host.qualityChecked = true;
    // The points carry more digits than the fields show: 11.123456789 is shown as 11.1235,
    // 48.000049 as 48, 11.2000051 as 11.2 and 47.99994 as 47.9999.
    ASSERT_TRUE(selectKml(state, host, kml("fine.kml", placemark("11.123456789,48.000049 11.2000051,47.99994"))));
    EXPECT_EQ(corners(), QStringList({"11.1235", "48", "11.2", "47.9999"}));
    // The count is the one of the fields as shown, not of the unrounded points.
    JobState again;
    again.border = 1;
    // A fresh state given the same border reads the corners from the host's fields, so it counts
    // the box as it was shown.
    counttiles(again, host);
    EXPECT_EQ(state.tilesleft, again.tilesleft);
    EXPECT_EQ(host.text(Field::Text7), " " + QString::number(again.tilesleft));
    EXPECT_EQ(state.resumeat, state.tilesleft);
}

TEST_F(KmlImport, ReadsTagsInAnyLetterCaseAndOnlyTheFirstElement) {
    // Every file should give the same box. The third file has a second coordinates element that
    // must be ignored, the fourth wraps the points in CDATA, and the fifth mixes CDATA, a comment
    // holding 1,2,0 that must be skipped, and plain text.
    const QByteArray files[] = {
        "<KML><COORDINATES>-122.1,37.4,0 -122.2,37.5,0</COORDINATES></KML>",
        "<kml><Coordinates>-122.1,37.4,0 -122.2,37.5,0</coordinates></kml>",
        "<kml><coordinates>\r\n\t\t-122.1,37.4,0\r\n\t\t-122.2,37.5,0\r\n\t</coordinates>"
        "<coordinates>11.5,48.2,0 11.6,48.1,0</coordinates></kml>",
        "<kml><coordinates><![CDATA[-122.1,37.4,0 -122.2,37.5,0]]></coordinates></kml>",
        "<kml><coordinates>\n<![CDATA[-122.1,37.4,0]]> <!-- 1,2,0 --> -122.2,37.5,0</coordinates></kml>",
    };
    for (const QByteArray& content : files) {
        // A fresh state and host for each file, so that no file's result carries over to the next.
        JobState fresh;
        test::RecordingHost window;
        ASSERT_TRUE(selectKml(fresh, window, kml("bay.kml", content))) << content.constData();
        EXPECT_EQ(QStringList({window.text(Field::Text1), window.text(Field::Text2), window.text(Field::Text3),
                               window.text(Field::Text4)}),
                  QStringList({"-122.2", "37.5", "-122.1", "37.4"}))
            << content.constData();
    }
}

TEST_F(KmlImport, WritesTheCornersInTheRegionalFormat) {
    bool imported = false;
    int tiles = 0;
    {
        // Within this block the German locale applies, so the corners are written with decimal
        // commas.
        const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        imported = selectKml(state, host, kml("bay.kml", placemark("-122.1,37.4,0 -122.2,37.5,0")));
        // The count is taken inside the block, while the German locale is still in force.
        tiles = state.tilesleft;
    }
    ASSERT_TRUE(imported);
    EXPECT_EQ(corners(), QStringList({"-122,2", "37,5", "-122,1", "37,4"}));

    // The same area counted in the C locale gives the same count: the fields were read back.
    JobState c;
    test::RecordingHost window;
    ASSERT_TRUE(selectKml(c, window, kml("bay.kml", placemark("-122.1,37.4,0 -122.2,37.5,0"))));
    // This guards against both counts being zero, in which case the equality below would prove
    // nothing.
    EXPECT_GT(tiles, 0);
    EXPECT_EQ(tiles, c.tilesleft);
}

TEST_F(KmlImport, ReadsAUtf16File) {
    // The file starts with a little-endian byte order mark, followed by the ASCII text widened to
    // two bytes per character.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray content = utf16(QString::fromLatin1(placemark("11.5,48.2,0 11.6,48.1,0")));
    ASSERT_TRUE(selectKml(state, host, kml("wide.kml", content)));
    EXPECT_EQ(corners(), QStringList({"11.5", "48.2", "11.6", "48.1"}));
}

// A refused file leaves the window as it was; only the scenery name has already changed.
TEST_F(KmlImport, RefusedFilesLeaveTheFieldsAsTheyWere) {
    const struct {
        const char* name;
        QByteArray content;
        QString message;
        QString detail;  // the second line; empty: the file's path
    } cases[] = {
        {"München.kml", placemark("11.5,48.2,0 11.6,48.1,0"), invalidScenenameText, "\"ü\" in \"München\""},
        {"Straße.kml", placemark("11.5,48.2,0 11.6,48.1,0"), invalidScenenameText, "\"ß\" in \"Straße\""},
        {"empty.kml", placemark(""), invalidCoordinatesText, {}},
        {"one number.kml", placemark("11.5"), invalidCoordinatesText, {}},
        {"no element.kml", "<kml><Placemark><name>nothing</name></Placemark></kml>", invalidCoordinatesText, {}},
        {"four numbers.kml", placemark("11.5,48.2,0,1"), invalidCoordinatesText, {}},
        {"Öl.kml", placemark("11.5"), invalidCoordinatesText, {}},  // the coordinates are looked at first
        // Its box would be a strip around the world.
        {"Fiji.kml",
         placemark("179.9,-17.0,0 -179.9,-17.0,0 -179.9,-17.1,0 179.9,-17.1,0 179.9,-17.0,0"),
         antimeridianKmlText,
         {}},
    };
    for (const auto& c : cases) {
        JobState s;
        // Each field, count and flag is preset, so that any change a refused import made would
        // show in the checks below.
        s.resumeat = 99;
        s.tilesleft = 64;
        test::RecordingHost window;
        const QStringList before = {"8,1", "50,2", "8,2", "50,1"};
        const Field fields[] = {Field::Text1, Field::Text2, Field::Text3, Field::Text4};
        for (int i = 0; i < 4; ++i) window.texts[fields[i]] = before[i];
        window.texts[Field::Text5] = "Earlier";
        window.texts[Field::Text7] = " 64";
        window.commandEnabled[Command::download] = true;  // from an earlier import

        // The name is converted from UTF-8 so that the umlaut and sharp s reach the file system as
        // letters.
        const QString path = kml(QString::fromUtf8(c.name), c.content);
        EXPECT_FALSE(selectKml(s, window, path)) << c.name;
        ASSERT_EQ(window.messages.size(), 1u) << c.name;
        // section('\n', 0, 0) takes the first line of the message; section('\n', 1) below takes
        // everything after the first newline.
        EXPECT_EQ(window.messages[0].text.section('\n', 0, 0), c.message) << c.name;
        const QString detail = window.messages[0].text.section('\n', 1);
        if (c.detail.isEmpty()) {
            EXPECT_EQ(detail, path) << c.name;
        } else {
            EXPECT_TRUE(detail.startsWith(c.detail)) << qPrintable(detail);
        }
        EXPECT_EQ(window.messages[0].title, "Error");
        EXPECT_EQ(s.scenename, QString::fromUtf8(c.name).chopped(4));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(window.text(fields[i]), before[i]) << c.name;
        EXPECT_EQ(window.text(Field::Text5), "Earlier");
        EXPECT_EQ(window.text(Field::Text7), " 64");
        EXPECT_EQ(s.resumeat, 99);
        EXPECT_EQ(s.tilesleft, 64);
        EXPECT_TRUE(window.enabled(Command::download));
        // A refused import moves the focus nowhere.
        EXPECT_TRUE(window.focused.isEmpty());
    }
}

TEST_F(KmlImport, AnUnsafeNameNeverReplacesThePreviousOne) {
    ASSERT_TRUE(selectKml(state, host, kml("Isar.kml", placemark("11.5,48.2,0 11.6,48.1,0"))));
    // The stems ".." and "100%" fail the safe-name check, unlike "München", which only fails the
    // letter rule.
    for (const char* name : {"...kml", "100%.kml"}) {
        // Messages are cleared on each pass, so the size check counts only this attempt.
        host.messages.clear();
        EXPECT_FALSE(selectKml(state, host, kml(QString::fromLatin1(name), placemark("11.5,48.2,0 11.6,48.1,0"))));
        ASSERT_EQ(host.messages.size(), 1u) << name;
        EXPECT_TRUE(host.messages[0].text.startsWith(invalidScenenameText + "\n")) << name;
        EXPECT_EQ(state.scenename, "Isar") << name;
        EXPECT_EQ(host.text(Field::Text5), "Isar");
    }
}

TEST_F(KmlImport, AcceptsTheSpelledOutName) {
    // The umlaut spelled out as "ue" passes the letter rule.
    ASSERT_TRUE(selectKml(state, host, kml("Muenchen.kml", placemark("11.5,48.2,0 11.6,48.1,0"))));
    EXPECT_EQ(state.scenename, "Muenchen");
    EXPECT_EQ(host.text(Field::Text5), "Muenchen");
}

TEST_F(KmlImport, ReportsAFileThatCannotBeRead) {
    // Nothing is written to this path, so the file does not exist.
    const QString path = dir.filePath("gone.kml");
    EXPECT_FALSE(selectKml(state, host, path));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].text.startsWith(path + " cannot be read")) << host.messages[0].text.toStdString();
    EXPECT_EQ(host.messages[0].title, "Error");
    // The scenery name is taken from the path before the read fails.
    EXPECT_EQ(state.scenename, "gone");
}

}  // namespace
}  // namespace ts
