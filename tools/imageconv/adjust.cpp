#include "adjust.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "parallel_bands.h"
#include "pixel_loop.h"

namespace imageconv {

namespace {

// The pixel loops work in 16-bit integers, which the compiler vectorises best on every processor.
void brighten(const std::uint8_t* from, std::uint8_t* to, int values, int brightness) {
    const auto shift = static_cast<std::int16_t>(brightness);
    for (int j = 0; j < values; ++j) {
        const auto v = static_cast<std::int16_t>(from[j] + shift);
        to[j] = static_cast<std::uint8_t>(std::min<std::int16_t>(std::max<std::int16_t>(v, 0), 255));
    }
}

// One band of rows sharpened in place. The blur needs each row's neighbours as they were before
// this pass wrote them, so the band keeps the brightened original of the rows around the one it
// writes; `above` and `below` are the rows just outside the band, saved before any band started.
IMAGECONV_PIXEL_LOOP void sharpenBand(Image& image, int brightness, double amount, int first, int last,
                                      const std::uint8_t* above, const std::uint8_t* below) {
    const int values = 3 * image.width;
    std::vector<std::uint8_t> lines(std::size_t(3) * std::size_t(values));
    std::uint8_t* previous = lines.data();
    std::uint8_t* current = previous + values;
    std::uint8_t* next = current + values;
    // Column sums (1 2 1) with one pixel repeated at either end, so the row blur needs no edge cases.
    std::vector<std::uint16_t> columnSums(std::size_t(values) + 6);
    std::uint16_t* sums = columnSums.data() + 3;
    // amount / 16 in 16-bit fixed point (at most 99 / 20 / 16 × 65536 = 20275, within 16 bits).
    const auto factor = static_cast<std::int16_t>(std::lround(amount / 16.0 * 65536.0));

    brighten(image.row(first), current, values, brightness);
    std::memcpy(previous, above ? above : current, std::size_t(values));
    for (int y = first; y < last; ++y) {
        if (y + 1 < last) {
            brighten(image.row(y + 1), next, values, brightness);
        } else {
            std::memcpy(next, below ? below : current, std::size_t(values));
        }
        for (int j = 0; j < values; ++j) sums[j] = static_cast<std::uint16_t>(previous[j] + 2 * current[j] + next[j]);
        for (int c = 0; c < 3; ++c) {
            sums[c - 3] = sums[c];
            sums[values + c] = sums[values - 3 + c];
        }
        std::uint8_t* out = image.row(y);
        for (int j = 0; j < values; ++j) {
            const std::int16_t value = current[j];
            // 32 × (value − blur), at most ±8160.
            const auto detail = static_cast<std::int16_t>(2 * (16 * value - (sums[j - 3] + 2 * sums[j] + sums[j + 3])));
            // The high half of the product is (value − blur) × amount × 2; halving it rounds.
            auto change = static_cast<std::int16_t>((static_cast<int>(detail) * factor) >> 16);
            change = static_cast<std::int16_t>((change + 1) >> 1);
            const auto sharpened = static_cast<std::int16_t>(value + change);
            out[j] = static_cast<std::uint8_t>(std::min<std::int16_t>(std::max<std::int16_t>(sharpened, 0), 255));
        }
        std::swap(previous, current);  // the brightened original of row y becomes the row above
        std::swap(current, next);
    }
}

}  // namespace

void adjust(Image& image, int brightness, int sharpen, int threads) {
    if (brightness == 0 && sharpen == 0) return;
    const int values = 3 * image.width;
    if (sharpen == 0) {
        parallelBands(image.height, threads, [&](int, int first, int last) {
            for (int y = first; y < last; ++y) brighten(image.row(y), image.row(y), values, brightness);
        });
        return;
    }
    const int bands = std::clamp(threads, 1, std::max(1, image.height / 16));
    // The rows on either side of every band boundary, brightened, before any band writes.
    std::vector<std::vector<std::uint8_t>> aboveBand(static_cast<std::size_t>(bands));
    std::vector<std::vector<std::uint8_t>> belowBand(static_cast<std::size_t>(bands));
    for (int band = 0; band < bands; ++band) {
        const int first = static_cast<int>(static_cast<long long>(image.height) * band / bands);
        const int last = static_cast<int>(static_cast<long long>(image.height) * (band + 1) / bands);
        if (first > 0) {
            aboveBand[std::size_t(band)].resize(std::size_t(values));
            brighten(image.row(first - 1), aboveBand[std::size_t(band)].data(), values, brightness);
        }
        if (last < image.height) {
            belowBand[std::size_t(band)].resize(std::size_t(values));
            brighten(image.row(last), belowBand[std::size_t(band)].data(), values, brightness);
        }
    }
    const double amount = sharpen / 20.0;
    parallelBands(image.height, bands, [&](int band, int first, int last) {
        const auto& above = aboveBand[std::size_t(band)];
        const auto& below = belowBand[std::size_t(band)];
        sharpenBand(image, brightness, amount, first, last, above.empty() ? nullptr : above.data(),
                    below.empty() ? nullptr : below.data());
    });
}

}  // namespace imageconv
