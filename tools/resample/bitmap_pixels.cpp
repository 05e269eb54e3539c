/*
 * Gives the size and pixel checksum of a bitmap file. bitmapFromFile takes what it can; anything
 * it refuses is read here straight from the BMP headers, for uncompressed 1-, 4-, 8- and 32-bit
 * pictures. In that direct path the checksum covers rows of blue, green, red bytes, top row first,
 * the layout bitmapChecksum also hashes.
 */
#include "bitmap_pixels.h"

#include <cstdint>
#include <vector>

#include "bmp_file.h"
#include "convert_error.h"
#include "file_io.h"
#include "pixel_checksum.h"

namespace resample {

namespace {

// Reads `size` bytes as a little-endian number: bytes 01 02 give 0x0201.
std::uint32_t little(const std::uint8_t* p, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint32_t(p[i]) << (8 * i);
    return value;
}

}  // namespace

BitmapPixels readBitmapPixels(imageconv::PixelBuffer& file, const std::filesystem::path& path) {
    const std::uint8_t* data = file.data();
    const std::size_t size = file.size();
    const std::string name = imageconv::utf8FromPath(path);
    if (auto image = imageconv::bitmapFromFile(file, path)) {
        BitmapPixels result{image->width, image->height, {}};
        PixelChecksum checksum;
        for (int y = 0; y < image->height; ++y) checksum.addRow(image->row(y), image->rowBytes());
        result.checksum = checksum.text();
        return result;
    }
    auto fault = [&](const std::string& what) { return imageconv::ConvertError(name + ": " + what); };
    if (size < 54) throw fault("the bitmap is truncated");
    // BMP header fields: pixel data offset, info header size, width, height, bits per pixel,
    // compression and palette length.
    const std::uint32_t pixelsAt = little(data + 10, 4), headerSize = little(data + 14, 4);
    const std::int32_t width = std::int32_t(little(data + 18, 4)), rawHeight = std::int32_t(little(data + 22, 4));
    const int bits = int(little(data + 28, 2));
    const std::uint32_t compression = little(data + 30, 4);
    std::uint32_t colours = little(data + 46, 4);
    // A negative height means rows stored top first. It is widened to 64 bits before negating, so
    // INT32_MIN cannot overflow.
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -std::int64_t(rawHeight) : rawHeight;
    if (headerSize < 40 || width <= 0 || height <= 0 || width > (1 << 20) || height > (1 << 20))
        throw fault("the bitmap header is damaged");
    if (compression != 0 || !(bits == 1 || bits == 4 || bits == 8 || bits == 32))
        throw fault("a compressed bitmap or one of " + std::to_string(bits) + " bits per pixel is not read");
    // A palette length of zero means the full 2^bits entries.
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    if (bits <= 8 && colours > (1u << bits)) throw fault("the palette is too large");
    const std::size_t paletteAt = 14 + std::size_t(headerSize);
    if (bits <= 8 && paletteAt + 4 * std::size_t(colours) > size) throw fault("the bitmap is truncated");
    // Rows are padded to whole 32-bit words: 3 pixels at 4 bits are 12 bits, one word, 4 bytes.
    const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
    if (std::size_t(pixelsAt) + stride * std::size_t(height) > size) throw fault("the bitmap is truncated");

    BitmapPixels result{width, int(height), {}};
    PixelChecksum checksum;
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    for (std::int64_t y = 0; y < height; ++y) {
        // Bottom-up files store the bottom row first, so output row y reads file row height − 1 −
        // y.
        const std::uint8_t* source = data + pixelsAt + stride * std::size_t(topDown ? y : height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* out = row.data() + 3 * std::size_t(x);
            if (bits == 32) {
                out[0] = source[4 * x];
                out[1] = source[4 * x + 1];
                out[2] = source[4 * x + 2];
                continue;
            }
            const int perByte = 8 / bits;
            // The leftmost pixel sits in the high bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
            // 0; at 1 bit, x = 0 shifts by 7.
            const int shift = 8 - bits * (x % perByte + 1);
            const std::uint32_t index = (source[x / perByte] >> shift) & ((1u << bits) - 1);
            if (index >= colours) throw fault("a pixel lies outside the palette");
            // Palette entries are four bytes, blue, green, red and one unused, the same order as
            // the output.
            const std::uint8_t* colour = data + paletteAt + 4 * std::size_t(index);
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
        }
        checksum.addRow(row.data(), row.size());
    }
    result.checksum = checksum.text();
    return result;
}

}  // namespace resample
