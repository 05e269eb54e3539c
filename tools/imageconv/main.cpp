// The image converter of the scenery build, under the name its command lines use: i_view32.exe.
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "convert.h"
#include "convert_error.h"
#include "convert_options.h"
#include "other_formats.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// These match the exit statuses listed in the usage text.
constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// A parse fault prints one prefixed line and returns 2, help goes to standard output and returns
// 0, and a ConvertError returns 1.
int run(const std::vector<std::string>& arguments) {
    const auto parsed = imageconv::parseOptions(arguments);
    if (const auto* fault = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "i_view32: %s\n", fault->c_str());
        return exitUsage;
    }
    const auto& options = std::get<imageconv::ConvertOptions>(parsed);
    if (options.help) {
        std::fputs(imageconv::usageText().c_str(), stdout);
        return exitOk;
    }
    try {
        // The function is passed, not called, so the module is reached only if decodeImage or
        // saveImage needs it.
        imageconv::convert(options, &imageconv::moduleFormats);
    } catch (const imageconv::ConvertError& error) {
        std::fprintf(stderr, "i_view32: %s\n", error.what());
        return exitFailed;
    }
    return exitOk;
}

}  // namespace

#if defined(_WIN32)
// Wide arguments, so that file names outside the ANSI code page survive.
int wmain(int argc, wchar_t* argv[]) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        // With length -1 the first call counts the terminating null too, so "a.bmp" gives 6 and
        // the string holds 5 characters. The second call writes its null into the string's own
        // terminator slot. A failed conversion yields an empty argument, which parseOptions
        // rejects.
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        if (size > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text.data(), size, nullptr, nullptr);
        arguments.push_back(std::move(text));
    }
    return run(arguments);
}
#else
// argv[0], the program name, is skipped.
int main(int argc, char* argv[]) { return run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
