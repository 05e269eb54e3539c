/*
 * Checks area polygons and answers geometric questions on them in the tiles' pixel plane.
 * areaProblem projects each ring at one fixed zoom and refuses too few distinct points, an
 * antimeridian crossing, a boundary that crosses or touches itself, a zero area, and an outer
 * boundary its holes cover; holes count against the outer boundary last met. AreaShape turns the
 * rings at a chosen zoom into directed edges, outer boundaries and holes running opposite ways, so
 * that summing edge windings along a scanline yields the inside spans; contains, boundaryDistance
 * and distance all work from those edges and the two edgeDistance functions.
 */
#include "core/geo/area_polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/geo/tile_math.h"

namespace ts {

namespace {

// The tiled square ends here; a point beyond it would lie infinitely far south or north.
constexpr double farthestLatitude = 85.0511287798;

// The zoom at which rings are checked: any zoom scales the same picture.
constexpr int checkZoom = 15;

// The z part of (a-o)×(b-o): its sign tells on which side of the line o-a the point b lies, zero
// when the three are collinear.
double cross(PixelPoint o, PixelPoint a, PixelPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A bounding-box test only; callers use it once the three points are known collinear.
bool onSegment(PixelPoint p, PixelPoint a, PixelPoint b) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd share a point.
bool segmentsMeet(PixelPoint a, PixelPoint b, PixelPoint c, PixelPoint d) {
    // d1 and d2 place a and b against the line cd, d3 and d4 place c and d against ab; opposite
    // signs in both pairs mean a proper crossing.
    const int d1 = sign(cross(c, d, a)), d2 = sign(cross(c, d, b));
    const int d3 = sign(cross(a, b, c)), d4 = sign(cross(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    // The collinear cases: an endpoint lying on the other segment counts, so touching is meeting.
    return (d1 == 0 && onSegment(a, c, d)) || (d2 == 0 && onSegment(b, c, d)) || (d3 == 0 && onSegment(c, a, b)) ||
           (d4 == 0 && onSegment(d, a, b));
}

// The ring's points without repeated neighbours and without the closing repetition.
std::vector<GeoPoint> distinctRun(const std::vector<GeoPoint>& points) {
    // A, A, B, C, A becomes A, B, C.
    std::vector<GeoPoint> run;
    for (const GeoPoint& p : points) {
        if (run.empty() || !(run.back() == p)) run.push_back(p);
    }
    while (run.size() > 1 && run.front() == run.back()) run.pop_back();
    return run;
}

std::vector<PixelPoint> pixelRing(const std::vector<GeoPoint>& run, int zoom) {
    std::vector<PixelPoint> ring;
    ring.reserve(run.size());
    for (const GeoPoint& p : run) ring.push_back(pixelOf(p, zoom));
    return ring;
}

// Twice the signed area; negative for a ring whose west side runs south (y grows southwards).
double doubleArea(const std::vector<PixelPoint>& ring) {
    double sum = 0;
    // The shoelace sum: (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, area 1; that ring's
    // west side runs north, so the sum is positive.
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const PixelPoint a = ring[i], b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

bool crossesItself(const std::vector<PixelPoint>& ring) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PixelPoint a = ring[i], b = ring[(i + 1) % n], c = ring[(i + 2) % n];
        // Neighbours share a corner; they meet elsewhere only when the ring turns back on itself.
        if (cross(a, b, c) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0) return true;
        // Neighbouring edges are never passed to segmentsMeet: j starts two past i, and the first
        // and last edge, neighbours through the wrap, are skipped.
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (segmentsMeet(a, b, ring[j], ring[(j + 1) % n])) return true;
        }
    }
    return false;
}

QString named(const QString& placemark, const QString& what) {
    return QStringLiteral("Placemark \"%1\": %2").arg(placemark, what);
}

// Each axis contributes zero while p lies between the rectangle's sides, otherwise its gap to the
// nearer side.
double pointRectDistance(PixelPoint p, const PixelRect& r) {
    const double dx = std::max({r.left - p.x, 0.0, p.x - r.right});
    const double dy = std::max({r.top - p.y, 0.0, p.y - r.bottom});
    return std::hypot(dx, dy);
}

// Whether the segment passes through the rectangle (Liang-Barsky clipping).
bool segmentInRect(PixelPoint a, PixelPoint b, const PixelRect& r) {
    // t0..t1 is the part of the segment still inside; each side clips it, and an edge parallel to
    // a side (p zero) lies outside when its q is negative. A segment that only touches the border
    // counts as passing through.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0) {
                t0 = std::max(t0, t);
            } else {
                t1 = std::min(t1, t);
            }
            if (t0 > t1) return false;
        }
    }
    return true;
}

}  // namespace

PixelPoint pixelOf(const GeoPoint& point, int zoom) {
    // The world's width in pixels: 256·2^zoom, 8388608 at zoom 15.
    const double size = std::ldexp(256.0, zoom);
    // Clamping keeps s away from ±1, so the logarithm stays finite.
    const double lat = std::clamp(point.lat, -farthestLatitude, farthestLatitude);
    const double s = std::sin(lat * 2 * pi15 / 360);
    // x grows linearly with longitude; latitude 0 gives s = 0, so y = size/2, the middle row.
    return {(point.lon + 180) * (size / 360), (1 - std::log((1 + s) / (1 - s)) / 2 / pi15) * (size / 2)};
}

std::optional<QString> areaProblem(const AreaRings& rings) {
    double outerArea = 0, holesArea = 0;
    const AreaRing* outer = nullptr;
    const auto coversNothing = [&]() -> std::optional<QString> {
        // Holes that leave no more than a billionth of their outer boundary's area: outer 100 with
        // holes totalling 100 fails.
        if (outer && outerArea - holesArea <= outerArea * 1e-9) {
            return named(outer->placemark, QStringLiteral("the polygon covers nothing"));
        }
        return std::nullopt;
    };
    for (const AreaRing& ring : rings) {
        const std::vector<GeoPoint> run = distinctRun(ring.points);
        std::vector<GeoPoint> sorted = run;
        // The sorted copy only counts distinct points, as std::unique merges equal neighbours
        // only; run keeps the drawing order. A, B, A, B sorts to two distinct points and is
        // refused.
        std::sort(sorted.begin(), sorted.end(),
                  [](GeoPoint a, GeoPoint b) { return a.lon < b.lon || (a.lon == b.lon && a.lat < b.lat); });
        if (std::unique(sorted.begin(), sorted.end()) - sorted.begin() < 3) {
            return named(ring.placemark, QStringLiteral("a boundary has fewer than three distinct points"));
        }
        for (std::size_t i = 0; i < run.size(); ++i) {
            // Neighbouring points more than 180 degrees of longitude apart, 179 and -179 say, are
            // taken to cross the antimeridian.
            if (std::abs(run[i].lon - run[(i + 1) % run.size()].lon) > 180) {
                return named(ring.placemark,
                             QStringLiteral("the area crosses the antimeridian (longitude 180), which an area "
                                            "cannot; draw one area on each side"));
            }
        }
        const std::vector<PixelPoint> pixels = pixelRing(run, checkZoom);
        if (crossesItself(pixels)) return named(ring.placemark, QStringLiteral("a boundary crosses or touches itself"));
        const double area = std::abs(doubleArea(pixels)) / 2;
        if (!ring.hole) {
            // The previous outer boundary is judged only once all its holes are counted, before
            // the new one replaces it.
            if (auto problem = coversNothing()) return problem;
            outer = &ring;
            outerArea = area;
            holesArea = 0;
        } else {
            holesArea += area;
        }
        // Checked for holes as well as outer boundaries, after the bookkeeping above.
        if (area == 0) return named(ring.placemark, QStringLiteral("the polygon covers nothing"));
    }
    return coversNothing();
}

AreaShape::AreaShape(const AreaRings& rings, int zoom) : zoom_(zoom) {
    // The bounds start inverted, so the first point sets all four sides.
    bounds_ = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
               std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const AreaRing& r : rings) {
        std::vector<PixelPoint> ring = pixelRing(distinctRun(r.points), zoom);
        // Rings too short to enclose anything are left out here.
        if (ring.size() < 3) continue;
        // Outer boundaries run south on their west side, holes the other way round.
        if ((doubleArea(ring) > 0) != r.hole) std::reverse(ring.begin(), ring.end());
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            const PixelPoint a = ring[i], b = ring[(i + 1) % n];
            // Winding +1 for an edge running south, -1 north, 0 for a horizontal edge, which no
            // scanline crosses.
            edges_.push_back({a, b, b.y > a.y ? 1 : b.y < a.y ? -1 : 0});
            bounds_.left = std::min(bounds_.left, a.x);
            bounds_.right = std::max(bounds_.right, a.x);
            bounds_.top = std::min(bounds_.top, a.y);
            bounds_.bottom = std::max(bounds_.bottom, a.y);
        }
    }
    // Without edges the bounds become empty rather than stay inverted.
    if (edges_.empty()) bounds_ = {};
}

std::vector<std::pair<double, double>> AreaShape::insideSpans(double y) const {
    std::vector<std::pair<double, int>> crossings;
    for (const AreaEdge& e : edges_) {
        // Half-open in y, so a line through a corner counts each boundary once.
        if ((e.a.y <= y && y < e.b.y) || (e.b.y <= y && y < e.a.y)) {
            // The crossing's x by linear interpolation; the half-open test above excludes
            // horizontal edges, so the divisor is never zero.
            crossings.emplace_back(e.a.x + (y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y), e.winding);
        }
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<std::pair<double, double>> spans;
    int winding = 0;
    for (const auto& [x, w] : crossings) {
        const int before = winding;
        winding += w;
        // A span opens when the winding rises above zero and closes when it falls back, so
        // overlapping outer boundaries give one span. An outer boundary with a hole, crossings at
        // x 0 (+1), 3 (-1), 7 (+1) and 10 (-1), gives spans 0..3 and 7..10.
        if (before <= 0 && winding > 0) {
            spans.emplace_back(x, x);
        } else if (before > 0 && winding <= 0) {
            spans.back().second = x;
        }
    }
    return spans;
}

bool AreaShape::contains(PixelPoint p) const {
    for (const auto& [from, to] : insideSpans(p.y)) {
        // Half-open in x as in y: a point on the east boundary counts as outside.
        if (from <= p.x && p.x < to) return true;
    }
    return false;
}

double AreaShape::boundaryDistance(PixelPoint p) const {
    double best = std::numeric_limits<double>::infinity();
    for (const AreaEdge& e : edges_) best = std::min(best, edgeDistance(p, e));
    return best;
}

double AreaShape::distance(const PixelRect& rect) const {
    // A centre inside gives zero; otherwise the nearest edge decides, and an edge passing through
    // the rectangle gives zero too.
    if (contains({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2})) return 0;
    double best = std::numeric_limits<double>::infinity();
    for (const AreaEdge& e : edges_) best = std::min(best, edgeDistance(rect, e));
    return best;
}

double edgeDistance(PixelPoint p, const AreaEdge& e) {
    const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
    const double length2 = dx * dx + dy * dy;
    // The projection of p onto the edge, clamped to its ends; an edge of zero length measures from
    // its start.
    double t = length2 > 0 ? ((p.x - e.a.x) * dx + (p.y - e.a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (e.a.x + t * dx), p.y - (e.a.y + t * dy));
}

double edgeDistance(const PixelRect& r, const AreaEdge& e) {
    // Apart from crossing, the nearest pair always has an endpoint of the edge or a corner of the
    // rectangle, so these eight distances cover every case.
    if (segmentInRect(e.a, e.b, r)) return 0;
    double best = std::min(pointRectDistance(e.a, r), pointRectDistance(e.b, r));
    for (PixelPoint corner : {PixelPoint{r.left, r.top}, PixelPoint{r.right, r.top}, PixelPoint{r.left, r.bottom},
                              PixelPoint{r.right, r.bottom}}) {
        best = std::min(best, edgeDistance(corner, e));
    }
    return best;
}

}  // namespace ts
