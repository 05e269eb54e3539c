// The other formats for the converter program: a module beside the program, loaded on first use.
#include <filesystem>
#include <string>

#include "convert_error.h"
#include "other_formats.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif
#endif

namespace imageconv {

namespace {

// The directory of the running program, where the module lies.
std::filesystem::path programDirectory() {
#if defined(_WIN32)
    // 32768 wide characters hold the longest Windows path; the string is cut to the length
    // returned, and a failure returns 0, leaving an empty path.
    std::wstring path(32768, L'\0');
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(size);
    return std::filesystem::path(path).parent_path();
#elif defined(__APPLE__)
    char path[PATH_MAX];
    uint32_t size = sizeof path;
    // A nonzero result means the path did not fit; the empty directory then leaves just the
    // module's bare name.
    if (_NSGetExecutablePath(path, &size) != 0) return {};
    return std::filesystem::path(path).parent_path();
#else
    std::error_code error;
    // On Linux /proc/self/exe links to the running program; when it cannot be read the directory
    // is empty.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path.parent_path();
#endif
}

}  // namespace

OtherFormats moduleFormats() {
    // IMAGECONV_QT_MODULE supplies the module's file name, looked up beside the program.
    const std::filesystem::path module = programDirectory() / IMAGECONV_QT_MODULE;
#if defined(_WIN32)
    HMODULE handle = LoadLibraryW(module.c_str());
    auto symbol = [&](const char* name) {
        return handle ? reinterpret_cast<void*>(GetProcAddress(handle, name)) : nullptr;
    };
    const std::string reason = "it cannot be loaded";
#else
    // RTLD_NOW resolves all of the module's symbols while loading, so a missing dependency fails
    // here; RTLD_LOCAL keeps its symbols from libraries loaded later.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto symbol = [&](const char* name) { return handle ? dlsym(handle, name) : nullptr; };
    // dlerror is read at once after the failed dlopen, so its message belongs to that call.
    const char* error = handle ? nullptr : dlerror();
    const std::string reason = error ? error : "it cannot be loaded";
#endif
    // The module stays loaded until the program ends.
    const OtherFormats formats{reinterpret_cast<ImageconvDecode>(symbol("imageconv_decode")),
                               reinterpret_cast<ImageconvEncode>(symbol("imageconv_encode"))};
    // Either function missing is an error. A module that loads but lacks a function, and any
    // Windows failure, gives the general reason "it cannot be loaded".
    if (!formats.decode || !formats.encode) {
        // The path's UTF-8 bytes are copied into a std::string to fit the message.
        const std::u8string name = module.u8string();
        throw ConvertError("formats other than 24-bit bitmaps need the module " +
                           std::string(name.begin(), name.end()) + ": " + reason);
    }
    return formats;
}

}  // namespace imageconv
