/*
 * Checks that borderLeft reads the border field and clamps it to 0..32767, writes the field back
 * only when the value had to change, and recounts the tiles left. For example, " 2" stays " 2", ""
 * stays "" with a width of 0, and "-3" becomes "0".
 */
#include "core/shell/window_handlers.h"

#include <gtest/gtest.h>

#include "qt_print.h"
#include "recording_host.h"

namespace ts {
namespace {

TEST(BorderLeft, TheFieldShowsTheWidthThatIsUsed) {
    const struct {
        const char* typed;
        std::int16_t border;
        const char* shown;  // the field afterwards
    } cases[] = {
        {"1", 1, "1"},
        {" 2", 2, " 2"},
        {"", 0, ""},
        {"32767", 32767, "32767"},
        {"32768", 32767, "32767"},  // beyond the int16 range: clamped and written back
        {"99999999999", 32767, "32767"},
        {"-3", 0, "0"},
        {"-99999", 0, "0"},
    };
    for (const auto& c : cases) {
        JobState state;
        test::RecordingHost host;
        // The four corner fields give an area, so the recount can be checked as above zero.
        host.texts = {{Field::Text1, "11.5"}, {Field::Text2, "48.2"}, {Field::Text3, "11.6"}, {Field::Text4, "48.1"}};
        host.texts[Field::rand] = c.typed;
        borderLeft(state, host);
        EXPECT_EQ(state.border, c.border) << c.typed;
        EXPECT_EQ(host.text(Field::rand), c.shown) << c.typed;
        EXPECT_GT(state.tilesleft, 0) << c.typed;  // recounted with the width
    }
}

}  // namespace
}  // namespace ts
