#include "core/import/scenery_name.h"

#include <gtest/gtest.h>

#include "qt_print.h"

namespace ts {
namespace {

TEST(ScenenameOf, IsTheFileNameWithoutItsKmlEnding) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/pilot/areas/Isar.kml", "Isar"},
        {"C:\\Scenery\\Areas\\Isar.kml", "Isar"},
        {"C:/mixed\\dirs/Isar.KML", "Isar"},
        {"Isar.kml", "Isar"},
        {"/areas/Isar valley.v2.kml", "Isar valley.v2"},
        {"/areas/ab", "ab"},              // shorter than the ending: taken whole
        {"/areas/Isar.xml", "Isar.xml"},  // another ending: taken whole
        {"/areas/.kml", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(scenenameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(ValidScenename, RefusesUmlautsSharpSAndWhatBreaksPathsOrBatchLines) {
    // Other letters outside plain ASCII, blanks and punctuation pass.
    for (const char* name : {"Muenchen", "Isar valley", "Genève", "Café", "Łódź", "a.b", "...", "x&y (2)"}) {
        EXPECT_TRUE(validScenename(QString::fromUtf8(name))) << name;
    }
    for (const char* name : {"München", "MÜNCHEN", "Öl", "öl", "Äpfel", "äpfel", "Straße", "", ".", "..", "say\"hi\"",
                             "%PATH%", "100%", "tab\there", "line\nbreak", "del\x7f"}) {
        EXPECT_FALSE(validScenename(QString::fromUtf8(name))) << name;
    }
    // "u" followed by a combining diaeresis, as some file systems store "ü".
    EXPECT_FALSE(validScenename(QStringLiteral("Mu\u0308nchen")));
}

}  // namespace
}  // namespace ts
