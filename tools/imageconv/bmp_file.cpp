/*
 * Reads and writes 24-bit uncompressed Windows bitmaps in place. A read keeps the file's bytes as
 * the picture's buffer and points its top row and signed stride into them. A write fills in the
 * header in the bytes just before the bottom row and sends header and pixels in one writeAll call,
 * copying the picture into bitmap layout first when it is not already in it. Small little-endian
 * helpers read and store the header fields at their fixed offsets.
 */
#include "bmp_file.h"

#include <cstring>
#include <limits>

#include "convert_error.h"
#include "file_io.h"

namespace imageconv {

namespace {

// Header fields are little-endian, read byte by byte whatever the host's byte order.
std::uint32_t read32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t read16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
// Each edge may be at most 65536 pixels, whether the rows are stored bottom-up or top-down.
constexpr int largestEdge = 1 << 16;
constexpr std::uint32_t pixelsPerMetre = 2835;  // 72 dots per inch

}  // namespace

// At least 30 bytes are needed for the old 12-byte header's bit count at offset 24; a header of 40
// bytes or more keeps it at offset 28 and needs 54 bytes. Any other header size gives 0.
int bitmapBitsPerPixel(const std::uint8_t* data, std::size_t size) {
    if (size < fileHeaderSize + 16 || data[0] != 'B' || data[1] != 'M') return 0;
    const std::uint32_t infoSize = read32(data + 14);
    if (infoSize == 12) return read16(data + 24);  // the old OS/2 header
    if (infoSize < infoHeaderSize || size < fileHeaderSize + infoHeaderSize) return 0;
    return read16(data + 28);
}

std::optional<Image> bitmapFromFile(PixelBuffer& file, const std::filesystem::path& path) {
    const std::uint8_t* data = file.data();
    const std::size_t size = file.size();
    if (bitmapBitsPerPixel(data, size) != 24) return std::nullopt;
    const std::uint32_t infoSize = read32(data + 14);
    // A 24-bit old OS/2 header passes the first test but is refused here, as is any compression
    // field at offset 30 other than 0.
    if (infoSize < infoHeaderSize || read32(data + 30) != 0 /* BI_RGB */) return std::nullopt;

    const std::string name = utf8FromPath(path);
    const auto width = static_cast<std::int32_t>(read32(data + 18));
    const auto height = static_cast<std::int32_t>(read32(data + 22));
    // A negative height marks top-down rows; the width must be positive and neither edge may be
    // zero.
    if (width <= 0 || width > largestEdge || height == 0 || height < -largestEdge || height > largestEdge)
        throw ConvertError("cannot read " + name + ": the bitmap has an impossible size");
    const int rows = height < 0 ? -height : height;
    const std::size_t offset = read32(data + 10);
    const std::size_t rowSize = bmpRowSize(width);
    // Dividing instead of multiplying rows by rowSize cannot overflow; with a rowSize of 12 and
    // 100 bytes after the offset, at most 8 rows fit.
    if (offset < fileHeaderSize + infoSize || offset > size || (size - offset) / rowSize < std::size_t(rows))
        throw ConvertError("cannot read " + name + ": the bitmap is truncated");

    Image image;
    image.width = width;
    image.height = rows;
    image.buffer = std::move(file);
    // The pointer is taken after the move, from the buffer the picture now owns.
    std::uint8_t* pixels = image.buffer.data() + offset;
    // Bottom-up: the top row is the last one stored and the stride is negative, so each following
    // row lies rowSize bytes lower.
    if (height > 0) {  // stored bottom-up, the usual way
        image.stride = -static_cast<std::ptrdiff_t>(rowSize);
        image.top = pixels + rowSize * std::size_t(rows - 1);
    } else {
        image.stride = static_cast<std::ptrdiff_t>(rowSize);
        image.top = pixels;
    }
    return image;
}

void writeBitmap(Image& image, std::FILE* file, const std::filesystem::path& path) {
    const std::size_t rowSize = bmpRowSize(image.width);
    const std::uint64_t pixelBytes = std::uint64_t(rowSize) * std::uint64_t(image.height);
    // The header's size field has 32 bits, so the header and all padded rows together must fit in
    // it.
    if (pixelBytes + bmpHeaderSize > std::numeric_limits<std::uint32_t>::max())
        throw ConvertError("cannot write " + utf8FromPath(path) + ": the picture is too large for a bitmap");
    if (!hasBitmapLayout(image)) {
        Image copy = makeBitmapImage(image.width, image.height);
        for (int y = 0; y < image.height; ++y) std::memcpy(copy.row(y), image.row(y), image.rowBytes());
        image = std::move(copy);
    }
    // In bitmap layout the bottom row has the lowest address, and the header is written into the
    // bmpHeaderSize bytes just before it.
    std::uint8_t* bottom = image.row(image.height - 1);
    // The padding at each row's end is zeroed, so the file carries none of the buffer's earlier
    // bytes.
    if (rowSize > image.rowBytes()) {
        for (int y = 0; y < image.height; ++y)
            std::memset(image.row(y) + image.rowBytes(), 0, rowSize - image.rowBytes());
    }
    std::uint8_t* header = bottom - bmpHeaderSize;
    std::memset(header, 0, bmpHeaderSize);
    header[0] = 'B';
    header[1] = 'M';
    // The whole file's size, then the pixels' offset, which is the header's size.
    put32(header + 2, std::uint32_t(bmpHeaderSize + pixelBytes));
    put32(header + 10, std::uint32_t(bmpHeaderSize));
    put32(header + 14, infoHeaderSize);
    put32(header + 18, std::uint32_t(image.width));
    put32(header + 22, std::uint32_t(image.height));
    // One colour plane and 24 bits per pixel.
    put16(header + 26, 1);
    put16(header + 28, 24);
    put32(header + 34, std::uint32_t(pixelBytes));
    put32(header + 38, pixelsPerMetre);
    put32(header + 42, pixelsPerMetre);
    // One write from the header's first byte through the end of the top row.
    writeAll(file, header, bmpHeaderSize + pixelBytes, path);
}

}  // namespace imageconv
