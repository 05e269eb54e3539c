#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace resample {

// The checksum of pixels, over rows from the top: each row's bytes (blue, green, red per pixel for
// a bitmap; one grey value per pixel for a mask) zero-padded to a multiple of 8 and taken as 64-bit
// little-endian words w, h = ((h ^ w) * 0x100000001b3) with h ^= h >> 32 after every word, starting
// from 0xcbf29ce484222325; written as 16 lower-case hex digits.
class PixelChecksum {
public:
    void addRow(const std::uint8_t* bytes, std::size_t size);
    std::string text() const;

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace resample
