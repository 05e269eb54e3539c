#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace resample {

// Small text helpers on bytes; letter case is compared for ASCII letters only.
std::string trimmed(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::vector<std::string> split(std::string_view text, char separator);
std::string joined(const std::vector<std::string>& parts, std::string_view separator);
bool contains(std::string_view text, char c);
// A number with up to 15 significant digits, as printf's "%.15g" writes it.
std::string realText(double value);

}  // namespace resample
