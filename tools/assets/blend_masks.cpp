#include "blend_masks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ts::assets {

namespace {

constexpr int sideMaskEdge = 512;

// The fade across the block, one value per pixel column or row counted from the outer edge.
std::vector<double> fadeProfile() {
    std::vector<double> profile(sideMaskEdge);
    for (int i = 0; i < sideMaskEdge; ++i) profile[i] = fade((i + 0.5) / sideMaskEdge);
    return profile;
}

}  // namespace

double fade(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QImage generalMask() {
    QImage mask(4096, 4096, QImage::Format_Grayscale8);
    mask.fill(255);
    return mask;
}

QImage sideMask(const QString& sides) {
    const std::vector<double> profile = fadeProfile();
    const bool west = sides.contains('L'), east = sides.contains('R');
    const bool north = sides.contains('O'), south = sides.contains('U');
    const int last = sideMaskEdge - 1;

    QImage mask(sideMaskEdge, sideMaskEdge, QImage::Format_Grayscale8);
    for (int y = 0; y < sideMaskEdge; ++y) {
        const double rowFactor = north ? profile[y] : south ? profile[last - y] : 1.0;
        uchar* row = mask.scanLine(y);
        for (int x = 0; x < sideMaskEdge; ++x) {
            const double columnFactor = west ? profile[x] : east ? profile[last - x] : 1.0;
            // A corner mask fades towards both of its sides; along the shared edge it meets the
            // neighbouring side mask with the same values.
            row[x] = static_cast<uchar>(std::lround(255 * rowFactor * columnFactor));
        }
    }
    return mask;
}

}  // namespace ts::assets
