#pragma once

#include <filesystem>
#include <string>

namespace resample {

// Paths from and to text in the system's code page (the bytes of a control file, of a message):
// UTF-8 bytes on Linux and macOS, the ANSI code page on Windows.
std::filesystem::path pathFromText(const std::string& text);
std::string textFromPath(const std::filesystem::path& path);

}  // namespace resample
