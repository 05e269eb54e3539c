/*
 * Checks AreaShape and areaProblem on rings drawn in zoom-15 pixels and turned into geographic
 * points by geoOf. AreaShape answers whether a pixel is inside the drawn area, and how far a point
 * or rectangle is from its edges. areaProblem checks rings and names the placemark at fault. Every
 * contains case first asserts that areaProblem accepts its rings, so a shape is only queried for
 * accepted input.
 */
#include "core/geo/area_polygon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/geo/tile_math.h"
#include "qt_print.h"
#include "zoom15_point.h"

namespace ts {
namespace {

constexpr int zoom = 15;

using test::geoOf;

// Each pixel becomes a geographic point at zoom 15; hole marks an inner ring, and name gives the
// placemark it belongs to.
AreaRing ring(std::initializer_list<std::pair<double, double>> pixels, bool hole = false, QString name = "A") {
    AreaRing r{name, hole, {}};
    for (auto [x, y] : pixels) r.points.push_back(geoOf(x, y));
    return r;
}

// Around pixel (4.46e6, 2.9e6), near Munich; every shape below is drawn relative to it.
constexpr double X = 4460000, Y = 2900000;

// A closed ring with its first corner repeated at the end; with y growing downward the corners run
// clockwise on screen.
AreaRing square(double left, double top, double side, bool hole = false, QString name = "A") {
    return ring({{X + left, Y + top},
                 {X + left + side, Y + top},
                 {X + left + side, Y + top + side},
                 {X + left, Y + top + side},
                 {X + left, Y + top}},
                hole, name);
}

// An L: a 1000 square without its north-east quarter, drawn clockwise and anticlockwise alike.
AreaRing lShape(bool reversed = false) {
    // Six corners with no closing point; the missing quarter spans x 500..1000 and y 0..500.
    AreaRing r =
        ring({{X, Y}, {X + 500, Y}, {X + 500, Y + 500}, {X + 1000, Y + 500}, {X + 1000, Y + 1000}, {X, Y + 1000}});
    // Reversing the points gives the opposite winding, which must give the same answers.
    if (reversed) std::reverse(r.points.begin(), r.points.end());
    return r;
}

TEST(AreaShape, ContainsAndDistanceFollowTheDrawnArea) {
    struct Case {
        const char* what;
        AreaRings rings;
        double x, y;  // relative to (X, Y)
        bool inside;
        double distance;  // to the boundary
    };
    // Worked examples: (750, 250) in the missing quarter is 250 from the L's inner edges at x 500
    // and y 500. (1300, 1400) is 300 east and 400 south of the corner (1000, 1000), giving hypot
    // 500. In the 400..600 hole, (500, 500) is 100 from each side. With A over 0..600 and B over
    // 400..1000, (500, 500) is 100 from A's edge at 600 and B's edge at 400. Inside the 200..800
    // hole, (350, 350) is still covered by B (300..400), 50 from B's edges. In the concave case,
    // (500, 600) lies below the notch tip at (500, 200).
    const Case cases[] = {
        {"L, in its foot", {lShape()}, 750, 750, true, 250},
        {"L, in its missing quarter", {lShape()}, 750, 250, false, 250},
        {"L drawn the other way round", {lShape(true)}, 750, 250, false, 250},
        {"L, beyond its corner", {lShape()}, 1300, 1400, false, 500},
        {"hole, in it", {square(0, 0, 1000), square(400, 400, 200, true)}, 500, 500, false, 100},
        {"hole, around it", {square(0, 0, 1000), square(400, 400, 200, true)}, 300, 500, true, 100},
        {"two placemarks overlapping, in both",
         {square(0, 0, 600), square(400, 400, 600, false, "B")},
         500,
         500,
         true,
         100},
        {"two placemarks, only the second",
         {square(0, 0, 600), square(400, 400, 600, false, "B")},
         900,
         900,
         true,
         100},
        {"a second polygon over the first's hole",
         {square(0, 0, 1000), square(200, 200, 600, true), square(300, 300, 100, false, "B")},
         350,
         350,
         true,
         50},
        {"concave: inside the notch",
         {ring({{X, Y}, {X + 1000, Y}, {X + 1000, Y + 1000}, {X + 500, Y + 200}, {X, Y + 1000}})},
         500,
         600,
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(areaProblem(c.rings).value_or(""), "");
        const AreaShape shape(c.rings, zoom);
        EXPECT_EQ(shape.contains({X + c.x, Y + c.y}), c.inside);
        // A distance of 0 in the table means the distance is not checked; only the concave case
        // uses it.
        if (c.distance > 0) {
            EXPECT_NEAR(shape.boundaryDistance({X + c.x, Y + c.y}), c.distance, 0.01);
        }
    }
}

TEST(AreaShape, RectangleDistanceIsZeroWhenTheyOverlap) {
    const AreaShape shape({square(0, 0, 1000), square(300, 300, 400, true)}, zoom);
    // Rectangles are given relative to (X, Y) as left, top, right, bottom.
    const auto rect = [](double l, double t, double r, double b) { return PixelRect{X + l, Y + t, X + r, Y + b}; };
    EXPECT_EQ(shape.distance(rect(100, 100, 200, 200)), 0);            // wholly inside
    EXPECT_EQ(shape.distance(rect(-50, -50, 50, 50)), 0);              // over the boundary
    EXPECT_NEAR(shape.distance(rect(1100, 0, 1200, 100)), 100, 0.01);  // east of it
    EXPECT_NEAR(shape.distance(rect(1100, 1100, 1200, 1200)), std::hypot(100, 100), 0.01);
    // The rectangle inside the 300..700 hole is 150 from the hole's edges on every side, so being
    // in a hole counts as outside.
    EXPECT_NEAR(shape.distance(rect(450, 450, 550, 550)), 150, 0.01);    // within the hole
    EXPECT_EQ(shape.distance(rect(-2000, -2000, 3000, 3000)), 0);        // around all of it
    // The tolerance allows for the conversion to geographic points and back; a rectangle that just
    // touches the corner is at distance zero.
    EXPECT_NEAR(shape.distance(rect(1000, 1000, 1256, 1256)), 0, 1e-6);  // touching a corner
}

TEST(AreaProblem, RefusesBadRingsNamingThePlacemark) {
    struct Case {
        const char* what;
        AreaRings rings;
        const char* message;  // empty: accepted
    };
    // The folded line has three distinct collinear points, so it fails as self-crossing rather
    // than as too few points. Repeated points count once, so the four-point "Two" ring is too
    // small. The Fiji ring gives longitude and latitude directly instead of pixels. The last two
    // cases are accepted: a three-corner ring without a closing point, and an L with a hole in its
    // foot.
    const Case cases[] = {
        {"a bow tie",
         {ring({{X, Y}, {X + 100, Y + 100}, {X + 100, Y}, {X, Y + 100}}, false, "Tie")},
         "Placemark \"Tie\": a boundary crosses or touches itself"},
        {"a figure eight touching at a corner",
         {ring({{X, Y}, {X + 100, Y}, {X + 50, Y + 50}, {X + 100, Y + 100}, {X, Y + 100}, {X + 50, Y + 50}}, false,
               "8")},
         "Placemark \"8\": a boundary crosses or touches itself"},
        {"a spike turning back",
         {ring({{X, Y}, {X + 100, Y}, {X + 100, Y + 100}, {X + 100, Y + 50}, {X, Y + 100}}, false, "S")},
         "Placemark \"S\": a boundary crosses or touches itself"},
        {"two distinct points with repetitions",
         {ring({{X, Y}, {X, Y}, {X + 5, Y}, {X, Y}}, false, "Two")},
         "Placemark \"Two\": a boundary has fewer than three distinct points"},
        {"a line folded into a ring (it runs back over itself)",
         {ring({{X, Y}, {X + 5, Y}, {X + 10, Y}}, false, "Flat")},
         "Placemark \"Flat\": a boundary crosses or touches itself"},
        {"a hole as large as its polygon",
         {square(0, 0, 100, false, "Ring"), square(0, 0, 100, true, "Ring")},
         "Placemark \"Ring\": the polygon covers nothing"},
        {"a second polygon that covers nothing",
         {square(0, 0, 100), square(0, 0, 50, false, "B"), square(0, 0, 50, true, "B")},
         "Placemark \"B\": the polygon covers nothing"},
        {"across the antimeridian",
         {AreaRing{"Fiji", false, {{179.5, -17}, {-179.5, -17}, {-179.5, -18}, {179.5, -18}}}},
         "Placemark \"Fiji\": the area crosses the antimeridian (longitude 180), which an area cannot; draw one "
         "area on each side"},
        {"a square closed or not", {square(0, 0, 100), ring({{X + 200, Y}, {X + 300, Y}, {X + 300, Y + 100}})}, ""},
        {"an L and a hole", {lShape(), square(100, 600, 100, true)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // value_or("") turns acceptance into an empty string, so accepted and refused cases
        // compare the same way.
        EXPECT_EQ(areaProblem(c.rings).value_or(""), QString::fromUtf8(c.message));
    }
}

}  // namespace
}  // namespace ts
