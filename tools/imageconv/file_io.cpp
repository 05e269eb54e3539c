#include "file_io.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "convert_error.h"

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace imageconv {

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
#if defined(_WIN32)
    std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

PixelBuffer readWholeFile(const std::filesystem::path& path) {
    const std::string name = utf8FromPath(path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw ConvertError("cannot read " + name + ": it is a directory");
    std::FILE* file = openFile(path, "rb");
    if (!file) throw ConvertError("cannot read " + name + ": " + std::strerror(errno));
    // Unbuffered: one large read goes straight into the pixel buffer.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        std::fclose(file);
        throw ConvertError("cannot read " + name + ": " + error.message());
    }
    PixelBuffer buffer(static_cast<std::size_t>(size));
    const std::size_t got = size ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || got != buffer.size()) throw ConvertError("cannot read " + name + ": read error");
    return buffer;
}

void writeAll(std::FILE* file, const void* data, std::size_t size, const std::filesystem::path& path) {
    if (size && std::fwrite(data, 1, size, file) != size)
        throw ConvertError("cannot write " + utf8FromPath(path) + ": " + std::strerror(errno));
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
    // Unique per process and call, in the target's own directory so that the rename stays on one
    // file system.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path name = target.filename();
    name += ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    return target.parent_path() / name;
}

void commitFile(const std::filesystem::path& temporary, const std::filesystem::path& target) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    // Swapping the two names, then removing the old file under the temporary one, replaces the
    // target as atomically as a rename over it, without the writeback of the whole new file that
    // ext4 starts in the caller for a rename over an existing file. Only a file or link is
    // swapped; a target that does not exist yet, or a file system without the swap, takes the
    // plain rename.
    std::error_code status;
    const auto kind = std::filesystem::symlink_status(target, status).type();
    const bool plainTarget = kind == std::filesystem::file_type::regular || kind == std::filesystem::file_type::symlink;
    if (plainTarget && renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return;
    }
#endif
    std::error_code error;
    std::filesystem::rename(temporary, target, error);  // replaces an existing target
    if (error) throw ConvertError("cannot write " + utf8FromPath(target) + ": " + error.message());
}

}  // namespace imageconv
