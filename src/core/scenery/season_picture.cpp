#include "core/scenery/season_picture.h"

#include <algorithm>

namespace ts {

namespace {

struct Rgb {
    int r, g, b;
};

// The light of snow, a little blue, and the warm light of a lit street at night.
constexpr Rgb snow{236, 240, 248};
constexpr Rgb lamp{255, 214, 140};

// What night leaves of the day's light, in 1/256.
constexpr int nightLight = 31;

Rgb scaled(Rgb c, int factor256) { return {c.r * factor256 / 256, c.g * factor256 / 256, c.b * factor256 / 256}; }

// Towards `target` by `share` in 1/256.
Rgb towards(Rgb c, Rgb target, int share256) {
    return {c.r + (target.r - c.r) * share256 / 256, c.g + (target.g - c.g) * share256 / 256,
            c.b + (target.b - c.b) * share256 / 256};
}

// Towards its own grey by `share` in 1/256.
Rgb greyer(Rgb c, int share256) {
    const int grey = (c.r * 77 + c.g * 150 + c.b * 29) / 256;
    return towards(c, {grey, grey, grey}, share256);
}

Rgb plus(Rgb c, int r, int g, int b) { return {c.r + r, c.g + g, c.b + b}; }

// A stateless hash of the seed and the pixel's place (splitmix64's finaliser): the dots do not
// depend on the order the pixels are visited in.
std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The lit share of grey pixels by their brightness, in 1/1000: bright roofs and wide roads more.
int lampsPerMille(int sum) { return sum >= 450 ? 50 : sum >= 300 ? 20 : 10; }

// The rule table: one season's or the night's colour of a pixel of the given cover.
Rgb ruled(Picture picture, Cover cover, Rgb c, std::uint64_t dot) {
    switch (picture) {
        case Picture::summer:
            return c;
        case Picture::spring:
            if (cover == Cover::meadow) return plus(c, 8, 14, -4);  // fresh green
            if (cover == Cover::forest) return plus(c, 2, 8, 0);
            if (cover == Cover::bare) return scaled(c, 236);  // wet soil
            return c;
        case Picture::fall:
            if (cover == Cover::meadow) return plus(c, 40, 6, -20);   // yellowed grass, stubble
            if (cover == Cover::forest) return plus(c, 30, -5, -10);  // turning leaves
            return c;
        case Picture::winter:
            if (cover == Cover::meadow) return scaled(greyer(c, 154), 218);  // dull, brown-grey
            if (cover == Cover::forest) return scaled(greyer(c, 102), 205);
            if (cover == Cover::bare || cover == Cover::other) return scaled(greyer(c, 77), 230);
            return c;
        case Picture::hardwinter:
            if (cover == Cover::meadow || cover == Cover::bare) return towards(c, snow, 218);  // open land white
            if (cover == Cover::forest) return towards(c, snow, 102);                          // snow between the trees
            if (cover == Cover::other) return towards(c, snow, 128);
            if (cover == Cover::grey) return towards(c, snow, 77);  // cleared roads, roofs
            return c;
        case Picture::night:
            if (cover == Cover::grey && static_cast<int>(dot % 1000) < lampsPerMille(c.r + c.g + c.b)) return lamp;
            return scaled(c, nightLight);
    }
    return c;
}

int channel(int value) { return std::clamp(value, 0, 255); }

}  // namespace

Cover coverOf(int red, int green, int blue) {
    if (red == 255 && green == 255 && blue == 255) return Cover::null;
    const int sum = red + green + blue;
    if (blue > red + 8 && blue >= green && sum < 420) return Cover::water;
    if (std::max({red, green, blue}) - std::min({red, green, blue}) <= 24 && sum >= 180) return Cover::grey;
    if (green >= red && green >= blue) return sum < 210 ? Cover::forest : Cover::meadow;
    if (red >= green && green >= blue) return Cover::bare;
    return Cover::other;
}

QImage seasonPicture(const QImage& summer, Picture picture, const QImage* landMask, std::uint64_t seed) {
    QImage made = summer.convertToFormat(QImage::Format_BGR888);
    if (picture == Picture::summer) return made;
    const int width = made.width(), height = made.height();
    const bool masked = landMask && !landMask->isNull();
    const QImage mask = masked ? landMask->convertToFormat(QImage::Format_Grayscale8) : QImage();
    for (int y = 0; y < height; ++y) {
        uchar* row = made.scanLine(y);
        const uchar* maskRow =
            masked ? mask.constScanLine(static_cast<int>(std::int64_t{y} * mask.height() / height)) : nullptr;
        for (int x = 0; x < width; ++x) {
            uchar* p = row + 3 * x;  // blue, green, red
            if (maskRow && maskRow[std::int64_t{x} * mask.width() / width] < 128) continue;
            const Rgb c{p[2], p[1], p[0]};
            const Cover cover = coverOf(c.r, c.g, c.b);
            if (cover == Cover::null) continue;
            const std::uint64_t dot =
                picture == Picture::night ? mix(seed ^ ((std::uint64_t(y) << 32) | std::uint32_t(x))) : 0;
            const Rgb out = ruled(picture, cover, c, dot);
            int r = channel(out.r), g = channel(out.g), b = channel(out.b);
            if (r == 255 && g == 255 && b == 255) b = 254;  // never the null colour
            p[0] = static_cast<uchar>(b);
            p[1] = static_cast<uchar>(g);
            p[2] = static_cast<uchar>(r);
        }
    }
    return made;
}

}  // namespace ts
