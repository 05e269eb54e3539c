#include "core/scenery/blend_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ts {

namespace {

// Mask pixels are worked in square cells: a cell that no edge comes near within the feather is
// wholly inside or wholly beyond it, and only cells near the boundary measure distances.
constexpr int cellPixels = 32;

std::uint8_t fade(double distance, int feather) {
    if (distance >= feather) return 0;
    const double t = distance / feather;
    return static_cast<std::uint8_t>(std::lround(255 * (1 - t * t * (3 - 2 * t))));
}

}  // namespace

QImage blendMask(const AreaShape& shape, int feather, const PixelRect& ground, int edge) {
    QImage mask(edge, edge, QImage::Format_Grayscale8);
    const double step = (ground.right - ground.left) / edge;
    const auto centreX = [&](int i) { return ground.left + (i + 0.5) * step; };
    const auto centreY = [&](int j) { return ground.top + (j + 0.5) * step; };

    // Inside or not, row by row from the area's spans.
    for (int j = 0; j < edge; ++j) {
        uchar* line = mask.scanLine(j);
        std::memset(line, 0, static_cast<std::size_t>(edge));
        for (const auto& [from, to] : shape.insideSpans(centreY(j))) {
            const int first = std::max(0, static_cast<int>(std::ceil((from - ground.left) / step - 0.5)));
            const int last = std::min(edge - 1, static_cast<int>(std::ceil((to - ground.left) / step - 0.5)) - 1);
            if (first <= last) std::memset(line + first, 255, static_cast<std::size_t>(last - first + 1));
        }
    }
    if (feather <= 0) return mask;

    // The fade outside, cell by cell, with the edges that come within the feather of the cell,
    // chosen from those that come within it of the block.
    std::vector<const AreaEdge*> blockEdges;
    const PixelRect centres{centreX(0), centreY(0), centreX(edge - 1), centreY(edge - 1)};
    for (const AreaEdge& e : shape.edges()) {
        if (edgeDistance(centres, e) < feather) blockEdges.push_back(&e);
    }
    std::vector<const AreaEdge*> near;
    for (int cy = 0; cy < edge; cy += cellPixels) {
        for (int cx = 0; cx < edge; cx += cellPixels) {
            const int cw = std::min(cellPixels, edge - cx), ch = std::min(cellPixels, edge - cy);
            const PixelRect cell{centreX(cx), centreY(cy), centreX(cx + cw - 1), centreY(cy + ch - 1)};
            near.clear();
            for (const AreaEdge* e : blockEdges) {
                if (edgeDistance(cell, *e) < feather) near.push_back(e);
            }
            if (near.empty()) continue;
            for (int j = cy; j < cy + ch; ++j) {
                uchar* line = mask.scanLine(j);
                for (int i = cx; i < cx + cw; ++i) {
                    if (line[i] == 255) continue;
                    const PixelPoint p{centreX(i), centreY(j)};
                    double d = std::numeric_limits<double>::infinity();
                    for (const AreaEdge* e : near) d = std::min(d, edgeDistance(p, *e));
                    line[i] = fade(d, feather);
                }
            }
        }
    }
    return mask;
}

bool wholeWhite(const QImage& mask) {
    for (int j = 0; j < mask.height(); ++j) {
        const uchar* line = mask.constScanLine(j);
        if (std::any_of(line, line + mask.width(), [](uchar v) { return v != 255; })) return false;
    }
    return true;
}

}  // namespace ts
