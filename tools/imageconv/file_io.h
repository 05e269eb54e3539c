#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#include "convert_error.h"
#include "pixel_buffer.h"

namespace imageconv {

// A path from UTF-8 text, and back, the same on every platform.
std::filesystem::path pathFromUtf8(const std::string& text);
std::string utf8FromPath(const std::filesystem::path& path);

// The whole file in one buffer, read with a single large read. Throws ConvertError.
PixelBuffer readWholeFile(const std::filesystem::path& path);

// Writes a file beside `target` under a temporary name and, once `write` has filled it completely,
// renames it over `target`; on any failure the temporary file is removed and `target` is left as it
// was. `write` gets the open file and the temporary path; it throws ConvertError on failure.
template <class Write>
void replaceFile(const std::filesystem::path& target, Write write);

// Opens a file with a UTF-8 path; nullptr on failure.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

// Writes all bytes or throws ConvertError naming `path`.
void writeAll(std::FILE* file, const void* data, std::size_t size, const std::filesystem::path& path);

// The temporary name beside `target`, and the rename that commits it.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);
void commitFile(const std::filesystem::path& temporary, const std::filesystem::path& target);

template <class Write>
void replaceFile(const std::filesystem::path& target, Write write) {
    const std::filesystem::path temporary = temporaryPathFor(target);
    std::FILE* file = openFile(temporary, "wb");
    if (!file) throw ConvertError("cannot write " + utf8FromPath(target) + ": cannot create a file in its directory");
    try {
        write(file, temporary);
        if (std::fclose(file) != 0) {
            file = nullptr;
            throw ConvertError("cannot write " + utf8FromPath(target) + ": the file could not be completed");
        }
        file = nullptr;
        commitFile(temporary, target);
    } catch (...) {
        if (file) std::fclose(file);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

}  // namespace imageconv
