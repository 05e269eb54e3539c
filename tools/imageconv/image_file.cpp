/*
 * Maps file extensions to formats and moves pictures between files and Image. Reading takes the
 * whole file and tries the direct 24-bit bitmap reader first; only when that yields nothing does
 * it ask `others` for a decoder, which allocates the picture through bitmapRows in bitmap layout.
 * Writing goes through replaceFile: writeBitmap handles bitmaps, and JPEG or TIFF are encoded into
 * the temporary file through writeEncoded.
 */
#include "image_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "bmp_file.h"
#include "convert_error.h"
#include "file_io.h"

namespace imageconv {

namespace {

constexpr int jpegQuality = 90;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The rows of a new bitmap-layout picture, for the decoder of the other formats.
unsigned char* bitmapRows(void* context, int width, int height, std::ptrdiff_t* stride) {
    auto* image = static_cast<Image*>(context);
    try {
        *image = makeBitmapImage(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    *stride = image->stride;
    return image->top;
}

// Returns 1 only when every byte was written, else 0.
int writeEncoded(void* context, const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, static_cast<std::FILE*>(context)) == size ? 1 : 0;
}

}  // namespace

std::optional<FileFormat> formatForPath(const std::filesystem::path& path) {
    const std::string extension = lower(utf8FromPath(path.extension()));
    if (extension == ".bmp") return FileFormat::bmp;
    if (extension == ".jpg" || extension == ".jpeg") return FileFormat::jpeg;
    if (extension == ".tif" || extension == ".tiff") return FileFormat::tiff;
    return std::nullopt;
}

Image loadImage(const std::filesystem::path& path, OtherFormatsSource others) {
    PixelBuffer file = readWholeFile(path);
    return decodeImage(file, path, others);
}

Image decodeImage(PixelBuffer& file, const std::filesystem::path& path, OtherFormatsSource others) {
    // others() is called only after the bitmap reader declines, so a 24-bit bitmap input never
    // loads the other formats.
    if (auto bitmap = bitmapFromFile(file, path)) return std::move(*bitmap);

    Image image;
    if (const char* fault = others().decode(file.data(), file.size(), &bitmapRows, &image))
        throw ConvertError("cannot read " + utf8FromPath(path) + ": " + fault);
    return image;
}

void saveImage(Image& image, const std::filesystem::path& path, FileFormat format, OtherFormatsSource others) {
    replaceFile(path, [&](std::FILE* file, const std::filesystem::path&) {
        if (format == FileFormat::bmp) {
            writeBitmap(image, file, path);
        } else {
            // The flag is true for JPEG; otherwise the format here can only be TIFF.
            if (const char* fault = others().encode(image.top, image.stride, image.width, image.height,
                                                    format == FileFormat::jpeg, jpegQuality, &writeEncoded, file))
                throw ConvertError("cannot write " + utf8FromPath(path) + ": " + fault);
        }
    });
}

}  // namespace imageconv
