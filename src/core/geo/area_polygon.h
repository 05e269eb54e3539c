#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/geo/area_rings.h"

namespace ts {

// A point in Web-Mercator pixels of one zoom: 256 pixels a tile, x east and y south from the
// world's north-west corner.
struct PixelPoint {
    double x = 0;
    double y = 0;
};

PixelPoint pixelOf(const GeoPoint& point, int zoom);

// A rectangle in pixels: [left, right) x [top, bottom).
struct PixelRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One boundary edge, from a to b; the rings are turned so that the winding number of a point
// (the sum of `winding` of the edges a line from it to the west crosses) is positive exactly
// inside the area.
struct AreaEdge {
    PixelPoint a;
    PixelPoint b;
    int winding = 0;  // +1 when the edge runs south, -1 when it runs north, 0 when level
};

// What is wrong with the rings, naming the placemark: a ring of fewer than three distinct points,
// one that crosses or touches itself, one that crosses the antimeridian, a polygon that covers
// nothing. Nothing when they make an area.
std::optional<QString> areaProblem(const AreaRings& rings);

// The drawn area in pixels of one zoom: the union of the polygons (outer boundaries minus their
// holes, overlapping polygons joined). The rings must have passed areaProblem.
class AreaShape {
public:
    AreaShape() = default;
    AreaShape(const AreaRings& rings, int zoom);

    int zoom() const { return zoom_; }
    bool empty() const { return edges_.empty(); }
    const std::vector<AreaEdge>& edges() const { return edges_; }
    PixelRect bounds() const { return bounds_; }

    // The spans [from, to) of the horizontal line at y that lie inside the area, west to east.
    std::vector<std::pair<double, double>> insideSpans(double y) const;
    bool contains(PixelPoint p) const;
    // The distance from p to the area's boundary (for a point outside: to the area).
    double boundaryDistance(PixelPoint p) const;
    // The distance from the rectangle to the area: 0 when they overlap.
    double distance(const PixelRect& rect) const;

private:
    int zoom_ = 0;
    std::vector<AreaEdge> edges_;
    PixelRect bounds_;
};

// The distance from p to the edge, and from the rectangle to the edge (0 when they meet).
double edgeDistance(PixelPoint p, const AreaEdge& edge);
double edgeDistance(const PixelRect& rect, const AreaEdge& edge);

}  // namespace ts
