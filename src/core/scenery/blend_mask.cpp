#include "core/scenery/blend_mask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/geo/feather_fade.h"

namespace ts {

namespace {

// Mask pixels are worked in square cells: a cell that no edge comes near within the feather is
// wholly inside or wholly beyond it, and only cells near the boundary measure distances.
constexpr int cellPixels = 32;

// An edge made ready for the distances of many pixels: its start, its direction and one over its
// length squared (0 for an edge of no length).
struct ReadyEdge {
    double ax, ay, dx, dy, inverse;
};

ReadyEdge ready(const AreaEdge& e) {
    const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
    const double length2 = dx * dx + dy * dy;
    return {e.a.x, e.a.y, dx, dy, length2 > 0 ? 1 / length2 : 0};
}

double squaredDistance(double x, double y, const ReadyEdge& e) {
    const double t = std::clamp(((x - e.ax) * e.dx + (y - e.ay) * e.dy) * e.inverse, 0.0, 1.0);
    const double ex = x - (e.ax + t * e.dx), ey = y - (e.ay + t * e.dy);
    return ex * ex + ey * ey;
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
    // An edge can be nearest to a pixel of the cell only when it comes within the cell's diagonal
    // of the distance of the edge nearest to the cell; the others are left out, which keeps wide
    // feathers cheap.
    const double feather2 = double(feather) * feather;
    std::vector<double> cellDistances;
    std::vector<ReadyEdge> near;
    for (int cy = 0; cy < edge; cy += cellPixels) {
        for (int cx = 0; cx < edge; cx += cellPixels) {
            const int cw = std::min(cellPixels, edge - cx), ch = std::min(cellPixels, edge - cy);
            const PixelRect cell{centreX(cx), centreY(cy), centreX(cx + cw - 1), centreY(cy + ch - 1)};
            cellDistances.clear();
            double nearest = std::numeric_limits<double>::infinity();
            for (const AreaEdge* e : blockEdges) {
                // The gap between the cell and the edge's bounding box is never more than the
                // distance, and cheap: only edges it keeps within the feather are measured.
                const double gapX =
                    std::max({0.0, std::min(e->a.x, e->b.x) - cell.right, cell.left - std::max(e->a.x, e->b.x)});
                const double gapY =
                    std::max({0.0, std::min(e->a.y, e->b.y) - cell.bottom, cell.top - std::max(e->a.y, e->b.y)});
                const double distance = gapX * gapX + gapY * gapY >= feather2 ? std::numeric_limits<double>::infinity()
                                                                              : edgeDistance(cell, *e);
                cellDistances.push_back(distance);
                nearest = std::min(nearest, distance);
            }
            const double reach =
                std::min<double>(feather, nearest + std::hypot(cell.right - cell.left, cell.bottom - cell.top));
            near.clear();
            for (std::size_t k = 0; k < blockEdges.size(); ++k) {
                if (cellDistances[k] < reach) near.push_back(ready(*blockEdges[k]));
            }
            if (near.empty()) continue;
            for (int j = cy; j < cy + ch; ++j) {
                uchar* line = mask.scanLine(j) + cx;
                const double y = centreY(j);
                // Edge by edge over the cell's row, a loop the compiler vectorises.
                std::array<double, cellPixels> d2;
                d2.fill(std::numeric_limits<double>::infinity());
                for (const ReadyEdge& e : near) {
                    for (int i = 0; i < cw; ++i) d2[i] = std::min(d2[i], squaredDistance(centreX(cx + i), y, e));
                }
                for (int i = 0; i < cw; ++i) {
                    if (line[i] != 255) line[i] = d2[i] >= feather2 ? 0 : featherFade(std::sqrt(d2[i]), feather);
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

bool wholeBlack(const QImage& mask) {
    for (int j = 0; j < mask.height(); ++j) {
        const uchar* line = mask.constScanLine(j);
        if (std::any_of(line, line + mask.width(), [](uchar v) { return v != 0; })) return false;
    }
    return true;
}

}  // namespace ts
