// A polyline's path in a plane frame: where the frame's coordinates of its
// vertices are its own to the bit, the path takes the segments that the
// polyline keeps; it must be, element by element and to the bit, the path
// made from the vertices by a polyline that keeps nothing yet.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "curve_builders.h"
#include "entities/curve_support.h"
#include "geometry/path.h"

using namespace geomtest;

namespace {

// Every number of the path's elements.
std::vector<double> Numbers(const hostgeom::Path& path)
{
    std::vector<double> out;
    for (const hostgeom::Element& e : path.elements)
        out.insert(out.end(), {double(e.kind), e.a.x, e.a.y, e.b.x, e.b.y, e.c.x, e.c.y, e.r, e.a0, e.sweep,
                               double(e.full), e.box.x0, e.box.y0, e.box.x1, e.box.y1});
    out.push_back(path.closed ? 1.0 : 0.0);
    return out;
}

TEST(PolylinePath, FromKeptSegmentsIsThePathMadeFromTheVertices)
{
    struct Case {
        const char* scenario;
        std::vector<Vtx> vertices;
        double elevation;
        AcGeVector3d normal;
        double at; // added to every coordinate
    };
    const Case cases[] = {
        {"in the world XY plane", {{0, 0, 0.4}, {8, 3}, {16, -1, -0.6}, {24, 2, 0.2}, {30, 0}}, 0.0, AcGeVector3d::kZAxis, 0.0},
        {"at a height", {{0, 0, 0.4}, {8, 3}, {16, -1, -0.6}, {30, 0}}, 1.5, AcGeVector3d::kZAxis, 0.0},
        {"zeros of both signs", {{-0.0, 0, 0.4}, {8, -0.0, 0.3}, {16, -1, -0.6}, {30, 0}}, 0.0, AcGeVector3d::kZAxis, 0.0},
        {"a repeated vertex", {{0, 0, 0.4}, {8, 3}, {8, 3, -0.6}, {30, 0}}, 0.0, AcGeVector3d::kZAxis, 0.0},
        {"at survey coordinates", {{0, 0, 0.4}, {8, 3}, {16, -1, -0.6}, {30, 0}}, 0.0, AcGeVector3d::kZAxis, 2.6e6},
        {"the normal reversed", {{0, 0, 0.4}, {-8, 3}, {-16, -1, -0.6}, {-30, 0}}, 0.0, AcGeVector3d(0, 0, -1), 0.0},
        // The frame's coordinates are the polyline's own only up to rounding.
        {"a tilted plane far out", {{-3, -2, 0.4}, {8.1, 3.3}, {16.7, -1.1, -0.6}, {30.3, 0.7, 0.9}, {40, 3}}, 7.0,
         AcGeVector3d(0.48, 0.6, 0.64), 2.6e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        std::vector<Vtx> vs = c.vertices;
        for (Vtx& v : vs) {
            v.x += c.at;
            v.y += c.at;
        }
        auto fresh = pline(vs, false, c.elevation, c.normal);
        auto withSegments = pline(vs, false, c.elevation, c.normal);
        AcGePoint3d p;
        withSegments->getPointAtParam(0.5, p); // its segments made first
        AcGeVector3d unit;
        ASSERT_TRUE(hostcurve::unitNormal(c.normal, unit));
        // The polyline's own plane, and the same plane seen from its other side.
        for (const AcGeVector3d& n : {unit, -unit}) {
            const hostcurve::Frame frame = hostcurve::Frame::of(AcGePoint3d::kOrigin + unit * c.elevation, n);
            hostgeom::Path want, got;
            ASSERT_TRUE(hostcurve::pathOf(fresh.get(), frame, want));
            ASSERT_TRUE(hostcurve::pathOf(withSegments.get(), frame, got));
            const std::vector<double> a = Numbers(got), b = Numbers(want);
            ASSERT_EQ(a.size(), b.size());
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
        }
    }
}

} // namespace
