#include "resize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "parallel_bands.h"
#include "pixel_loop.h"

namespace imageconv {

namespace {

// For every output position along one axis: the first source position it reads (possibly outside
// the picture; callers repeat the edge) and `count` weights that sum to 1.
struct Taps {
    int count = 0;
    std::vector<int> first;
    std::vector<float> weights;
    // Above 0 for an enlargement by a whole factor: the positions repeat every `phases` positions,
    // one source position further on with the same weights, so each phase is a plain convolution.
    int phases = 0;
};

double lanczos3(double t) {
    constexpr double pi = 3.14159265358979323846;
    t = std::fabs(t);
    if (t < 1e-9) return 1.0;
    if (t >= 3.0) return 0.0;
    const double a = pi * t;
    return 3.0 * std::sin(a) * std::sin(a / 3.0) / (a * a);
}

Taps lanczosTaps(int from, int to) {
    const double scale = double(to) / from;
    const double support = 3.0 * std::max(1.0, 1.0 / scale);
    const double stretch = std::min(scale, 1.0);  // widen the kernel when shrinking
    std::vector<std::vector<double>> lists(static_cast<std::size_t>(to));
    Taps taps;
    taps.first.resize(static_cast<std::size_t>(to));
    for (int x = 0; x < to; ++x) {
        const double centre = (x + 0.5) / scale - 0.5;
        int first = static_cast<int>(std::ceil(centre - support));
        const int last = static_cast<int>(std::floor(centre + support));
        std::vector<double>& list = lists[static_cast<std::size_t>(x)];
        for (int i = first; i <= last; ++i) list.push_back(lanczos3((i - centre) * stretch));
        while (list.size() > 1 && std::fabs(list.back()) < 1e-9) list.pop_back();
        while (list.size() > 1 && std::fabs(list.front()) < 1e-9) {
            list.erase(list.begin());
            ++first;
        }
        taps.first[static_cast<std::size_t>(x)] = first;
        taps.count = std::max(taps.count, static_cast<int>(list.size()));
    }
    taps.weights.assign(static_cast<std::size_t>(to) * std::size_t(taps.count), 0.0f);
    for (int x = 0; x < to; ++x) {
        const std::vector<double>& list = lists[static_cast<std::size_t>(x)];
        double sum = 0;
        for (double w : list) sum += w;
        for (std::size_t k = 0; k < list.size(); ++k)
            taps.weights[std::size_t(x) * std::size_t(taps.count) + k] = static_cast<float>(list[k] / sum);
    }
    return taps;
}

// Marks `taps` as periodic when `to` is a whole multiple of `from` (an enlargement by 2 in the build).
void findPhases(Taps& taps, int from, int to) {
    if (to % from != 0 || to / from > 16) return;
    const int factor = to / from;
    for (int x = factor; x < to; ++x) {
        if (taps.first[std::size_t(x)] != taps.first[std::size_t(x - factor)] + 1) return;
        for (int k = 0; k < taps.count; ++k) {
            const float a = taps.weights[std::size_t(x) * std::size_t(taps.count) + std::size_t(k)];
            const float b = taps.weights[std::size_t(x - factor) * std::size_t(taps.count) + std::size_t(k)];
            if (std::fabs(a - b) > 1e-6f) return;
        }
    }
    taps.phases = factor;
}

// The source position nearest to the centre of each output position.
std::vector<int> nearestMap(int from, int to) {
    std::vector<int> map(static_cast<std::size_t>(to));
    for (int x = 0; x < to; ++x) {
        const long long source = (2LL * x + 1) * from / (2LL * to);
        map[static_cast<std::size_t>(x)] = static_cast<int>(std::min<long long>(source, from - 1));
    }
    return map;
}

std::array<std::uint8_t, 256> brightnessTable(int brightness) {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) table[std::size_t(v)] = static_cast<std::uint8_t>(std::clamp(v + brightness, 0, 255));
    return table;
}

Image resizeNearest(const Image& source, int width, int height, int brightness, int threads) {
    Image result = makeBitmapImage(width, height);
    const std::vector<int> columns = nearestMap(source.width, width);
    const std::vector<int> rows = nearestMap(source.height, height);
    const auto table = brightnessTable(brightness);
    parallelBands(height, threads, [&](int, int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint8_t* from = source.row(rows[std::size_t(y)]);
            std::uint8_t* to = result.row(y);
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* pixel = from + 3 * columns[std::size_t(x)];
                to[3 * x] = table[pixel[0]];
                to[3 * x + 1] = table[pixel[1]];
                to[3 * x + 2] = table[pixel[2]];
            }
        }
    });
    return result;
}

// One phase of a periodic horizontal pass: sums[j] = Σ w[k] · from[j + 3k] over the channel values
// of the row, a convolution the compiler vectorises.
template <int fixedCount>
void convolvePhase(const float* from, const float* w, int count, int values, float* sums) {
    if constexpr (fixedCount == 6) {
        const float w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4], w5 = w[5];
        for (int j = 0; j < values; ++j)
            sums[j] = w0 * from[j] + w1 * from[j + 3] + w2 * from[j + 6] + w3 * from[j + 9] + w4 * from[j + 12] +
                      w5 * from[j + 15];
    } else {
        for (int j = 0; j < values; ++j) sums[j] = w[0] * from[j];
        for (int k = 1; k < count; ++k) {
            const float weight = w[k];
            const float* shifted = from + 3 * k;
            for (int j = 0; j < values; ++j) sums[j] += weight * shifted[j];
        }
    }
}

// The horizontal pass over one source row: `padded` receives the row as floats with `pad` copies of
// its edge pixels on either side, `out` the resampled row (three floats per output pixel).
// `scratch` holds three floats per source pixel and phase.
template <int fixedCount>
void resampleRow(const std::uint8_t* source, int sourceWidth, int pad, float* padded, const Taps& taps, int outWidth,
                 float* scratch, float* out) {
    const int count = fixedCount ? fixedCount : taps.count;
    for (int i = 0; i < pad; ++i)
        for (int c = 0; c < 3; ++c) padded[3 * i + c] = source[c];
    float* middle = padded + 3 * pad;
    const int values = 3 * sourceWidth;
    for (int j = 0; j < values; ++j) middle[j] = source[j];
    const std::uint8_t* lastPixel = source + values - 3;
    for (int i = 0; i < pad; ++i)
        for (int c = 0; c < 3; ++c) middle[values + 3 * i + c] = lastPixel[c];

    const int* first = taps.first.data();
    const float* weights = taps.weights.data();
    if (taps.phases > 0) {
        // Output pixel factor·m + phase takes the phase's weights from source pixel first[phase] + m.
        const int factor = taps.phases;
        for (int phase = 0; phase < factor; ++phase)
            convolvePhase<fixedCount>(middle + 3 * first[phase], weights + std::size_t(phase) * std::size_t(count),
                                      count, values, scratch + std::size_t(phase) * std::size_t(values));
        if (factor == 2) {
            const float *even = scratch, *odd = scratch + values;
            for (int m = 0; m < sourceWidth; ++m) {
                float* pair = out + 6 * m;
                pair[0] = even[3 * m];
                pair[1] = even[3 * m + 1];
                pair[2] = even[3 * m + 2];
                pair[3] = odd[3 * m];
                pair[4] = odd[3 * m + 1];
                pair[5] = odd[3 * m + 2];
            }
        } else {
            for (int phase = 0; phase < factor; ++phase) {
                const float* sums = scratch + std::size_t(phase) * std::size_t(values);
                for (int m = 0; m < sourceWidth; ++m)
                    for (int c = 0; c < 3; ++c) out[3 * (factor * m + phase) + c] = sums[3 * m + c];
            }
        }
        return;
    }
    for (int x = 0; x < outWidth; ++x) {
        const float* w = weights + std::size_t(x) * std::size_t(count);
        const float* p = middle + 3 * first[x];
        float b = 0, g = 0, r = 0;
        for (int k = 0; k < count; ++k) {
            b += w[k] * p[3 * k];
            g += w[k] * p[3 * k + 1];
            r += w[k] * p[3 * k + 2];
        }
        out[3 * x] = b;
        out[3 * x + 1] = g;
        out[3 * x + 2] = r;
    }
}

inline std::uint8_t store(float value, std::int16_t brightness) {
    // Round, clamp, then adjust and clamp again: the order of separate steps on 8-bit values.
    // In 16-bit integers, which the compiler vectorises best (resampled values stay far inside).
    auto v = static_cast<std::int16_t>(static_cast<int>(value + 0.5f));
    v = std::min<std::int16_t>(std::max<std::int16_t>(v, 0), 255);
    v = static_cast<std::int16_t>(v + brightness);
    v = std::min<std::int16_t>(std::max<std::int16_t>(v, 0), 255);
    return static_cast<std::uint8_t>(v);
}

// The vertical pass for one output row from `count` horizontally resampled rows.
template <int fixedCount>
void combineRows(const float* const* rows, const float* w, int count, int values, std::int16_t brightness,
                 std::uint8_t* out) {
    if constexpr (fixedCount == 6) {
        const float *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3], *r4 = rows[4], *r5 = rows[5];
        const float w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4], w5 = w[5];
        for (int j = 0; j < values; ++j)
            out[j] = store(w0 * r0[j] + w1 * r1[j] + w2 * r2[j] + w3 * r3[j] + w4 * r4[j] + w5 * r5[j], brightness);
    } else {
        constexpr int chunk = 1024;  // keeps the sums in the first-level cache
        float sums[chunk];
        for (int start = 0; start < values; start += chunk) {
            const int n = std::min(chunk, values - start);
            for (int j = 0; j < n; ++j) sums[j] = w[0] * rows[0][start + j];
            for (int k = 1; k < count; ++k) {
                const float weight = w[k];
                const float* row = rows[k] + start;
                for (int j = 0; j < n; ++j) sums[j] += weight * row[j];
            }
            for (int j = 0; j < n; ++j) out[start + j] = store(sums[j], brightness);
        }
    }
}

template <int fixedCount>
void resizeBand(const Image& source, Image& result, const Taps& across, const Taps& down, int brightness, int first,
                int last) {
    const int values = 3 * result.width;
    // Edge pixels repeated on either side, as far as any tap reaches.
    int pad = 1;
    for (const int firstTap : across.first) pad = std::max({pad, -firstTap, firstTap + across.count - source.width});
    std::vector<float> padded(std::size_t(3) * std::size_t(source.width + 2 * pad));
    std::vector<float> scratch(std::size_t(3) * std::size_t(source.width) * std::size_t(std::max(across.phases, 1)));
    // A ring of horizontally resampled source rows: the rows one output row needs are consecutive
    // and move only forward, so `down.count` slots hold them all.
    const int slots = down.count;
    std::vector<float> ring(std::size_t(slots) * std::size_t(values));
    std::vector<int> held(std::size_t(slots), -1);
    std::vector<const float*> rows(static_cast<std::size_t>(slots));

    for (int y = first; y < last; ++y) {
        for (int k = 0; k < down.count; ++k) {
            const int row = std::clamp(down.first[std::size_t(y)] + k, 0, source.height - 1);
            const std::size_t slot = std::size_t(row % slots);
            float* data = ring.data() + slot * std::size_t(values);
            if (held[slot] != row) {
                resampleRow<fixedCount>(source.row(row), source.width, pad, padded.data(), across, result.width,
                                        scratch.data(), data);
                held[slot] = row;
            }
            rows[std::size_t(k)] = data;
        }
        combineRows<fixedCount>(rows.data(), down.weights.data() + std::size_t(y) * std::size_t(down.count), down.count,
                                values, brightness, result.row(y));
    }
}

// The band loops compiled twice, for baseline x86-64 and for processors with AVX2 (chosen when
// the program loads), with every call inlined so that the whole loop nest gets the wider vectors.
// Floating-point contraction stays off (CMakeLists.txt), so both give the same bytes.
IMAGECONV_PIXEL_LOOP void resizeBandSix(const Image& source, Image& result, const Taps& across, const Taps& down,
                                        int brightness, int first, int last) {
    resizeBand<6>(source, result, across, down, brightness, first, last);
}

IMAGECONV_PIXEL_LOOP void resizeBandAny(const Image& source, Image& result, const Taps& across, const Taps& down,
                                        int brightness, int first, int last) {
    resizeBand<0>(source, result, across, down, brightness, first, last);
}

Image resizeLanczos(const Image& source, int width, int height, int brightness, int threads) {
    Taps across = lanczosTaps(source.width, width);
    Taps down = lanczosTaps(source.height, height);
    // Both axes at the same tap count lets the inner loops be unrolled; an enlargement by two has six.
    const int count = std::max(across.count, down.count);
    auto widen = [count](Taps& taps) {
        if (taps.count == count) return;
        std::vector<float> weights(taps.first.size() * std::size_t(count), 0.0f);
        for (std::size_t x = 0; x < taps.first.size(); ++x)
            std::copy_n(taps.weights.begin() + std::ptrdiff_t(x * std::size_t(taps.count)), taps.count,
                        weights.begin() + std::ptrdiff_t(x * std::size_t(count)));
        taps.weights = std::move(weights);
        taps.count = count;
    };
    widen(across);
    widen(down);
    findPhases(across, source.width, width);

    Image result = makeBitmapImage(width, height);
    parallelBands(height, threads, [&](int, int first, int last) {
        if (count == 6) {
            resizeBandSix(source, result, across, down, brightness, first, last);
        } else {
            resizeBandAny(source, result, across, down, brightness, first, last);
        }
    });
    return result;
}

}  // namespace

Image resize(const Image& source, int width, int height, Filter filter, int brightness, int threads) {
    if (filter == Filter::nearest) return resizeNearest(source, width, height, brightness, threads);
    return resizeLanczos(source, width, height, brightness, threads);
}

}  // namespace imageconv
