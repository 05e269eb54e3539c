#include "core/import/kml_coordinates.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>

namespace ts {
namespace {

std::optional<Corners> boxOf(const char* text) { return coordinatesBox(QByteArrayView(text)); }

// The coordinates texts that the old character filter misread, with the boxes their points span.
TEST(CoordinatesBox, SpansEveryPointWhateverItsAltitude) {
    const struct {
        const char* text;
        Corners box;  // west, north, east, south
    } cases[] = {
        {"11.5,48.2,0 11.6,48.2,0 11.6,48.1,0 11.5,48.2,0", {11.5, 48.2, 11.6, 48.1}},
        {"-122.1,37.4,0 -122.2,37.5,0", {-122.2, 37.5, -122.1, 37.4}},
        {"151.2,-33.9,0 151.3,-33.8,0", {151.2, -33.8, 151.3, -33.9}},
        {"11.5,48.2,100 11.6,48.1,100", {11.5, 48.2, 11.6, 48.1}},
        {"11.5,48.2,123 11.6,48.1,123", {11.5, 48.2, 11.6, 48.1}},             // was 11.5..2311.6
        {"11.5,48.2,0.0 11.6,48.1,0.0", {11.5, 48.2, 11.6, 48.1}},             // was 0.011..11.5
        {"11.5,48.2 11.6,48.1 11.55,48.15", {11.5, 48.2, 11.6, 48.1}},         // was 8.111..11.5
        {"11.5,48.2", {11.5, 48.2, 11.5, 48.2}},                               // was refused
        {"\n\t 11.5,48.2,0\r\n\t\t11.6,48.1,0 \n", {11.5, 48.2, 11.6, 48.1}},  // lines and indentation
        {"11.5, 48.2, 0  11.6 ,48.1", {11.5, 48.2, 11.6, 48.1}},               // blanks around commas
        {"+11.5,48.2e0,-12.5 1.16e1,.481E2", {11.5, 48.2, 11.6, 48.1}},        // signs, exponents, no zero
        {"-180,-90 180,90", {-180, 90, 180, -90}},
    };
    for (const auto& c : cases) {
        const auto box = boxOf(c.text);
        ASSERT_TRUE(box) << c.text;
        EXPECT_DOUBLE_EQ(box->west, c.box.west) << c.text;
        EXPECT_DOUBLE_EQ(box->east, c.box.east) << c.text;
        EXPECT_DOUBLE_EQ(box->south, c.box.south) << c.text;
        EXPECT_DOUBLE_EQ(box->north, c.box.north) << c.text;
    }
}

TEST(CoordinatesBox, RefusesTextsWithoutCompleteTuples) {
    for (const char* text : {
             "", " \r\n\t ",
             "11.5",            // one number: no latitude
             "11.5,48.2 11.6",  // the second point lacks its latitude
             "11.5,48.2,0,7",   // four numbers
             "11.5,,48.2",      // an empty field
             "11.5,48.2,",      // a comma with nothing after it
             ",11.5,48.2", "11.5;48.2", "11.5,48.2x",
             "11.5,48.2.3",  // two points in one number
             "east,north", "0x10,48", "1e,48",
             "1e999,48",  // not a finite number
             "nan,48",
             "180.5,48",     // longitude beyond -180..180
             "11.5,-90.01",  // latitude beyond -90..90
         }) {
        EXPECT_EQ(boxOf(text), std::nullopt) << '"' << text << '"';
    }
}

// The text of the first coordinates element, as a plain string for comparison.
std::optional<QByteArray> firstText(const QByteArray& kml) {
    const auto text = firstCoordinatesText(kml);
    if (!text) return std::nullopt;
    return text->toByteArray();
}

TEST(FirstCoordinatesText, FindsTheFirstElementInAnyForm) {
    const struct {
        const char* kml;
        const char* text;
    } cases[] = {
        {"<kml><coordinates>1,2,0</coordinates></kml>", "1,2,0"},
        {"<KML><COORDINATES>1,2,0</COORDINATES></KML>", "1,2,0"},
        {"<kml><Coordinates>1,2,0</cOORDINATES></kml>", "1,2,0"},
        {"<kml:coordinates>1,2</kml:coordinates>", "1,2"},                                      // namespace prefix
        {"<coordinates decimal=\".\" >1,2</coordinates >", "1,2"},                              // attributes, blanks
        {"<a><coordinates>1,2</coordinates></a><b><coordinates>3,4</coordinates></b>", "1,2"},  // first only
        {"<name>coordinates</name><coordinatesX>9,9</coordinatesX><coordinates>1,2</coordinates>", "1,2"},
        {"<!-- <coordinates>9,9</coordinates> --><coordinates>1,2</coordinates>", "1,2"},  // a comment
        {"<![CDATA[<coordinates>9,9</coordinates>]]><coordinates>1,2</coordinates>", "1,2"},
        {"</coordinates><coordinates>1,2</coordinates>", "1,2"},  // a stray closing tag before it
        {"<coordinates/><coordinates>1,2</coordinates>", ""},     // an empty first element
        {"<coordinates>\n  1,2,0\n  3,4,0\n</coordinates>", "\n  1,2,0\n  3,4,0\n"},
        {"<coordinates><![CDATA[1,2]]></coordinates>", "<![CDATA[1,2]]>"},
        {"<coordinates><!-- </coordinates> -->1,2</coordinates>", "<!-- </coordinates> -->1,2"},
    };
    for (const auto& c : cases) EXPECT_EQ(firstText(c.kml), QByteArray(c.text)) << c.kml;

    for (const char* kml : {"", "<kml><Point></Point></kml>", "<coordinates>1,2,0", "<coordinates>1,2</coord",
                            "<!-- <coordinates>1,2</coordinates>", "<coordinates"}) {
        EXPECT_EQ(firstText(kml), std::nullopt) << kml;
    }
}

TEST(CharacterData, UnwrapsSectionsAndDropsComments) {
    const struct {
        const char* content;
        const char* text;
    } cases[] = {
        {"1,2,0 3,4,0", "1,2,0 3,4,0"},
        {"<![CDATA[1,2,0 3,4,0]]>", "1,2,0 3,4,0"},
        {" <![CDATA[1,2,0]]>\n<![CDATA[ 3,4,0]]> ", " 1,2,0\n 3,4,0 "},
        {"1,<![CDATA[2]]>,0", "1,2,0"},
        {"<![CDATA[<coordinates>]]>", "<coordinates>"},  // markup inside a section is text
        {"1,2 <!-- 5,6 --> 3,4", "1,2  3,4"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(characterData(c.content), QByteArray(c.text)) << c.content;

    for (const char* content : {"<![CDATA[1,2", "1,2 <!-- 3,4", "<b>1,2</b>", "1,2 <"}) {
        EXPECT_EQ(characterData(content), std::nullopt) << content;
    }
}

TEST(FirstCoordinatesText, FindsAnElementFarIntoALargeFile) {
    // The old reader could not reach a closing tag beyond character 32,767.
    const QByteArray description(200000, 'x');
    const QByteArray kml = "<kml><description>" + description + "</description><coordinates>1,2</coordinates></kml>";
    EXPECT_EQ(firstText(kml), QByteArray("1,2"));
}

}  // namespace
}  // namespace ts
