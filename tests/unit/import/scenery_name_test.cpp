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
    for (const char* name : {"Muenchen", "Isar valley", "Genève", "Café", "Łódź", "a.b", "..a", "x&y (2)!^", "CONSOLE",
                             "Con Air", "nul_zone", "COM10", "LPT0", "COM", " .x", "AUX_Exc"}) {
        EXPECT_TRUE(validScenename(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(safeScenename(QString::fromUtf8(name))) << name;
    }
    // Refused by the letter rule only: such a name still replaces the previous one.
    for (const char* name : {"München", "MÜNCHEN", "Öl", "öl", "Äpfel", "äpfel", "Straße"}) {
        EXPECT_FALSE(validScenename(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(safeScenename(QString::fromUtf8(name))) << name;
    }
    // Unsafe in paths or batch lines.
    for (const char* name : {"", ".", "..", "...", "say\"hi\"", "%PATH%", "100%", "tab\there", "line\nbreak", "del\x7f",
                             "a/b", "a\\b", "c:x", "a*", "a?", "<a>", "a|b",
                             // Names Windows drops a last dot or blank from, and its device names.
                             "Demo.", "Demo ", "Demo. ", "CON", "con", "Prn", "AUX", "NUL", "nul.kml", "NUL.tar.gz",
                             "NUL .txt", "COM1", "com9.x", "LPT1", "lpt5"}) {
        EXPECT_FALSE(validScenename(QString::fromUtf8(name))) << name;
        EXPECT_FALSE(safeScenename(QString::fromUtf8(name))) << name;
    }
    // "u" followed by a combining diaeresis, as some file systems store "ü".
    EXPECT_FALSE(validScenename(QStringLiteral("Mu\u0308nchen")));
}

}  // namespace
}  // namespace ts
