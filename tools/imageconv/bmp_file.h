#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

#include "image.h"

namespace imageconv {

// A 24-bit uncompressed Windows bitmap used where it lies: `file` holds the whole file and becomes
// the picture's buffer. Returns std::nullopt for a file that is not such a bitmap (another format,
// or a bitmap of another depth), which the caller decodes another way. Throws ConvertError for a
// 24-bit bitmap that is damaged or truncated.
std::optional<Image> bitmapFromFile(PixelBuffer& file, const std::filesystem::path& path);

// The bits per pixel that a Windows bitmap file declares, or 0 when `data` is not one.
int bitmapBitsPerPixel(const std::uint8_t* data, std::size_t size);

// Writes `image` as a 24-bit bitmap, bottom-up. A picture in bitmap layout is written in one piece
// from its own buffer (its header area is filled in); any other is copied into that layout first.
void writeBitmap(Image& image, std::FILE* file, const std::filesystem::path& path);

}  // namespace imageconv
