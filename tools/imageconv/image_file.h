#pragma once

#include <filesystem>
#include <optional>

#include "image.h"
#include "other_formats.h"

namespace imageconv {

enum class FileFormat { bmp, jpeg, tiff };

// The output format named by a file's extension (.bmp, .jpg/.jpeg, .tif/.tiff, any letter case).
std::optional<FileFormat> formatForPath(const std::filesystem::path& path);

// Reads a picture: a 24-bit bitmap directly, anything else (JPEG, TIFF, PNG, GIF, bitmaps of other
// depths) through the other formats from `others`. Throws ConvertError.
Image loadImage(const std::filesystem::path& path, OtherFormatsSource others);

// The same for a file already read whole (see readWholeFile); `file` may be taken over as the
// picture's buffer. `path` names the file in messages.
Image decodeImage(PixelBuffer& file, const std::filesystem::path& path, OtherFormatsSource others);

// Writes `image` to `path` in `format`, through a temporary file that replaces `path` only once it
// is complete. Throws ConvertError; `path` is then untouched.
void saveImage(Image& image, const std::filesystem::path& path, FileFormat format, OtherFormatsSource others);

}  // namespace imageconv
