/*
 * Converts between filesystem paths and narrow text in the system's code page. On Windows both
 * directions go through the ANSI code page with the Win32 conversion calls; elsewhere the narrow
 * text is the path's native string as it stands.
 */
#include "native_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace resample {

#if defined(_WIN32)
// Converted explicitly: what the standard library takes narrow text to mean differs between
// library versions.
std::filesystem::path pathFromText(const std::string& text) {
    if (text.empty()) return {};
    // Two passes: the first call, given no buffer, returns how many wide characters the text
    // needs, and the second writes them into a string of exactly that size.
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), size);
    return std::filesystem::path(wide);
}

std::string textFromPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}
#else
std::filesystem::path pathFromText(const std::string& text) { return std::filesystem::path(text); }

std::string textFromPath(const std::filesystem::path& path) { return path.native(); }
#endif

}  // namespace resample
