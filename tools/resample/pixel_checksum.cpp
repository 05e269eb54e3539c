/*
 * Folds pixel rows into a running 64-bit hash word by word, as the header describes. Rows must
 * come top to bottom because each word is mixed into the hash so far.
 */
#include "pixel_checksum.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace resample {

void PixelChecksum::addRow(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t hash = hash_;
    for (std::size_t i = 0; i < size; i += 8) {
        std::uint64_t word = 0;
        const std::size_t n = size - i < 8 ? size - i : 8;
        // Whole words are copied directly on little-endian machines. A shorter tail, or any word
        // on other machines, is built byte by byte with the missing high bytes zero, so bytes 01
        // 02 03 give 0x030201.
        if (n == 8 && std::endian::native == std::endian::little) {
            std::memcpy(&word, bytes + i, 8);
        } else {
            for (std::size_t k = 0; k < n; ++k) word |= std::uint64_t(bytes[i + k]) << (8 * k);
        }
        hash = (hash ^ word) * 0x100000001b3ull;
        hash ^= hash >> 32;
    }
    hash_ = hash;
}

std::string PixelChecksum::text() const {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash_));
    return buffer;
}

}  // namespace resample
