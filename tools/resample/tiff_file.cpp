/*
 * Reads the first image of a TIFF file as grey bytes. Reader fetches bounds-checked unsigned
 * values in the byte order the header names. readGreyTiff collects the first directory's tags
 * through entryValues and checks the layout it accepts. It then gathers the strips, unpacking LZW
 * where set, into one buffer of samples, undoes the horizontal predictor, and folds each pixel's
 * samples to one grey byte. Every fault is thrown as std::runtime_error.
 */
#include "tiff_file.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace resample {

namespace {

class Reader {
public:
    // "II" means little-endian; anything else, including "MM", is read as big-endian.
    explicit Reader(const std::vector<std::uint8_t>& bytes)
        : bytes_(bytes), little_(bytes.size() > 1 && bytes[0] == 'I') {}

    std::uint32_t at(std::size_t offset, int size) const {
        if (offset + size > bytes_.size()) throw std::runtime_error("the file is truncated");
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint32_t byte = bytes_[offset + i];
            // Little-endian places byte i at bits 8i, and big-endian places the first byte
            // highest, so bytes 01 02 read as 0x0201 or 0x0102.
            value |= little_ ? byte << (8 * i) : byte << (8 * (size - 1 - i));
        }
        return value;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    bool little_;
};

// The values of one directory entry (short or long; several for strip lists and bits per sample).
std::vector<std::uint32_t> entryValues(const Reader& reader, std::size_t entry) {
    // An entry is 12 bytes: the tag (2), the type (2), the count (4), and then either the values
    // or their offset (4).
    const std::uint32_t type = reader.at(entry + 2, 2), count = reader.at(entry + 4, 4);
    // Only BYTE (1), SHORT (3) and LONG (4) are read. Other types, and counts above 2^24, give no
    // values, so tag() uses its fallback.
    const int size = type == 3 ? 2 : type == 4 ? 4 : type == 1 ? 1 : 0;
    if (size == 0 || count > (1u << 24)) return {};
    // Values that fit in 4 bytes, such as two shorts or one long, sit in the entry itself; larger
    // lists are stored at the offset held there.
    const std::size_t start = std::size_t(size) * count <= 4 ? entry + 8 : reader.at(entry + 8, 4);
    std::vector<std::uint32_t> values(count);
    for (std::uint32_t i = 0; i < count; ++i) values[i] = reader.at(start + std::size_t(i) * size, size);
    return values;
}

// LZW as TIFF uses it: codes from 9 to 12 bits, most significant bit first, 256 clears the table,
// 257 ends the strip, and the code width grows one code early.
void unpackLzw(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    std::vector<std::vector<std::uint8_t>> table;
    auto reset = [&] {
        // The 256 single bytes plus two slots for the clear and end codes, so the first added
        // string gets code 258.
        table.assign(258, {});
        for (int i = 0; i < 256; ++i) table[i] = {std::uint8_t(i)};
    };
    reset();
    std::size_t bit = 0;
    int width = 9;
    int previous = -1;
    // Decoding stops at the end code, or when fewer bits than one code remain.
    while (bit + width <= size * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit) code = (code << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1);
        if (code == 257) break;
        if (code == 256) {
            reset();
            width = 9;
            previous = -1;
            continue;
        }
        std::vector<std::uint8_t> entry;
        if (code < int(table.size())) {
            entry = table[code];
            if (previous >= 0) {
                std::vector<std::uint8_t> added = table[previous];
                added.push_back(entry.front());
                table.push_back(std::move(added));
            }
        } else if (code == int(table.size()) && previous >= 0) {
            entry = table[previous];
            entry.push_back(entry.front());
            table.push_back(entry);
        } else {
            throw std::runtime_error("the LZW data is damaged");
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous = code;
        // The width grows as soon as the table size plus one reaches 2^width. After code 510 is
        // added, the table holds 511 strings, so codes become 10 bits wide. The width stops at 12,
        // while the table keeps growing until a clear code.
        if (table.size() + 1 >= (std::size_t(1) << width) && width < 12) ++width;
    }
}

}  // namespace

bool isTiff(const std::vector<std::uint8_t>& bytes) {
    // Either "II" with 42 stored little-endian or "MM" with 42 big-endian; the 8 bytes include the
    // offset of the first directory.
    return bytes.size() >= 8 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                                 (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

GreyPicture readGreyTiff(const std::vector<std::uint8_t>& bytes) {
    if (!isTiff(bytes)) throw std::runtime_error("not a TIFF file");
    const Reader reader(bytes);
    const std::size_t directory = reader.at(4, 4);
    const std::uint32_t count = reader.at(directory, 2);
    std::map<std::uint32_t, std::vector<std::uint32_t>> tags;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = directory + 2 + 12 * std::size_t(i);
        // When a tag appears twice, the later entry replaces the earlier one.
        tags[reader.at(entry, 2)] = entryValues(reader, entry);
    }
    auto tag = [&](std::uint32_t id, std::uint32_t fallback) {
        const auto it = tags.find(id);
        return it == tags.end() || it->second.empty() ? fallback : it->second.front();
    };
    GreyPicture picture;
    picture.width = int(tag(256, 0));
    picture.height = int(tag(257, 0));
    const std::uint32_t compression = tag(259, 1), photometric = tag(262, 1), samples = tag(277, 1),
                        rowsPerStrip = tag(278, 0xffffffffu), planar = tag(284, 1), predictor = tag(317, 1);
    // A missing BitsPerSample means 1 bit and is refused, and every sample must have 8 bits.
    const auto bits = tags.count(258) ? tags[258] : std::vector<std::uint32_t>{1};
    for (const std::uint32_t b : bits)
        if (b != 8) throw std::runtime_error("only 8 bits per sample are read");
    if (picture.width <= 0 || picture.height <= 0 || picture.width > (1 << 20) || picture.height > (1 << 20))
        throw std::runtime_error("the picture size is missing or too large");
    if (compression != 1 && compression != 5) throw std::runtime_error("the compression is neither none nor LZW");
    if (planar != 1) throw std::runtime_error("separate colour planes are not read");
    if (predictor != 1 && predictor != 2) throw std::runtime_error("the predictor is not read");
    // Photometric 0 or 1 is grey whatever the sample count, and only the first sample of each
    // pixel is used. RGB needs at least 3 samples, and a fourth, such as alpha, is stepped over.
    const bool grey = photometric <= 1 && samples >= 1;
    if (!grey && !(photometric == 2 && samples >= 3)) throw std::runtime_error("neither grey nor RGB");
    // operator[] yields an empty list for a missing tag, which the next check refuses.
    const std::vector<std::uint32_t> offsets = tags[273], sizes = tags[279];
    if (offsets.empty() || offsets.size() != sizes.size()) throw std::runtime_error("the strips are missing");

    const std::size_t rowBytes = std::size_t(picture.width) * samples;
    const std::size_t total = rowBytes * std::size_t(picture.height);
    // A RowsPerStrip of 0 is taken as the whole picture; the fallback 0xffffffff covers it too.
    const std::size_t stripRows = rowsPerStrip == 0 ? std::size_t(picture.height) : rowsPerStrip;
    std::vector<std::uint8_t> samplesRead;
    samplesRead.reserve(total);
    // Once every row is read, the remaining strips are ignored.
    for (std::size_t s = 0; s < offsets.size() && samplesRead.size() < total; ++s) {
        if (std::size_t(offsets[s]) + sizes[s] > bytes.size()) throw std::runtime_error("the file is truncated");
        const std::size_t before = samplesRead.size();
        if (compression == 5)
            unpackLzw(bytes.data() + offsets[s], sizes[s], samplesRead);
        else
            samplesRead.insert(samplesRead.end(), bytes.begin() + offsets[s], bytes.begin() + offsets[s] + sizes[s]);
        // A strip holds whole rows; anything past them is padding.
        const std::size_t rows = std::min(stripRows, (total - before) / rowBytes);
        // With 16 rows per strip and 300 bytes a row (100 RGB pixels), a strip keeps at most 4800
        // bytes, and a last strip with 3 rows left keeps 900.
        samplesRead.resize(std::min(samplesRead.size(), before + rows * rowBytes));
    }
    if (samplesRead.size() < total) throw std::runtime_error("the file is truncated");
    if (predictor == 2)
        for (std::size_t y = 0; y < std::size_t(picture.height); ++y) {
            std::uint8_t* row = samplesRead.data() + y * rowBytes;
            // Each stored sample is the difference from the same sample of the pixel to its left,
            // modulo 256. Adding back from left to right restores the values, so grey 10, 5, 250
            // becomes 10, 15, 9.
            for (std::size_t i = samples; i < rowBytes; ++i) row[i] = std::uint8_t(row[i] + row[i - samples]);
        }

    picture.depth = grey ? 8 : 32;
    picture.channels = int(samples);
    picture.pixels.resize(std::size_t(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint8_t* p = samplesRead.data() + i * samples;
        if (grey)
            picture.pixels[i] = photometric == 0 ? std::uint8_t(255 - p[0]) : p[0];
        else
            picture.pixels[i] = std::uint8_t((p[0] * 11 + p[1] * 16 + p[2] * 5) / 32);
    }
    return picture;
}

}  // namespace resample
