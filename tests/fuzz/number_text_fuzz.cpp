// The number text against its own reading back: the text of any double reads back as a value that
// rounds to the same 15 digits, so writing it again gives the same text.
#include <QByteArray>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/platform/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size != sizeof(double)) return -1;
    double value;
    std::memcpy(&value, data, sizeof value);
    const QByteArray text = ts::numberText(value).toLatin1();
    if (text.size() < 2 || (text[0] != ' ' && text[0] != '-')) std::abort();
    if (std::isnan(value)) return text == " 0" ? 0 : (std::abort(), 0);

    const char* first = text.constData() + 1;
    const char* last = text.constData() + text.size();
    double magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude);
    if (end != last) std::abort();
    // Only the largest doubles round up beyond the largest double.
    if (error == std::errc::result_out_of_range) {
        if (std::fabs(value) < 1.7976931348623e308) std::abort();
        return 0;
    }
    if (error != std::errc()) std::abort();
    const double back = text[0] == '-' ? -magnitude : magnitude;
    if (value == 0 ? back != 0 : std::signbit(back) != std::signbit(value)) std::abort();
    // Within half a unit of the 15th digit, plus the spacing of doubles where the text lands: the
    // text of an exact tie such as -1000441342.140625 reads back as the double nearest to it.
    const double spacing = std::fabs(std::nextafter(back, 0.0) - back);
    if (std::isfinite(value) && std::fabs(back - value) > std::fabs(value) * 5.000001e-15 + 2 * spacing) std::abort();
    if (ts::numberText(back).toLatin1() != text) std::abort();
    return 0;
}
