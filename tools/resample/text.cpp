/*
 * Byte-wise text helpers for parsing and paths. Blanks and letter case are plain ASCII, so bytes
 * above 127 are compared exactly and are never trimmed, whatever the code page.
 */
#include "text.h"

#include <cstdio>

namespace resample {

namespace {

// The six ASCII white-space characters, fixed here instead of depending on the locale.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

std::string trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// There is always at least one part: "" gives {""}, "a//b" gives {"a", "", "b"}, and a trailing
// separator adds a final empty part.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) result += separator;
        result += parts[i];
    }
    return result;
}

bool contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// At most 15 significant digits, with trailing zeros dropped: 0.1 gives "0.1", 2.0 gives "2" and
// 1e20 gives "1e+20".
std::string realText(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

}  // namespace resample
