// The parameter of a point on a long polyline (one searched through a box
// tree of its segments): at a vertex its whole parameter, the lowest where
// the polyline comes back to the vertex; on a stretch the polyline runs
// over twice, the parameter on the first pass; inside a segment the
// parameter of the point; off the polyline no parameter. And after an
// edit, or a move that only lifts it, the search answers for the polyline
// as it is now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "curve_builders.h"
#include "host/tolerances.h"

using namespace geomtest;

namespace {

// A zigzag of n segments 10 high, teeth 1 apart, bulged alternately,
// starting at (x0, y0).
std::vector<Vtx> Zigzag(int n, double x0, double y0)
{
    std::vector<Vtx> vs;
    for (int i = 0; i <= n; ++i)
        vs.push_back({x0 + i, y0 + (i % 2) * 10.0, i % 3 == 0 ? 0.0 : (i % 2 ? 0.3 : -0.2)});
    return vs;
}

double ParamAt(const AcDbPolyline& p, const AcGePoint3d& q, Acad::ErrorStatus want = Acad::eOk)
{
    double t = -1.0;
    EXPECT_EQ(p.getParamAtPoint(q, t), want);
    return t;
}

AcGePoint3d PointAt(const AcDbPolyline& p, double t)
{
    AcGePoint3d q;
    EXPECT_EQ(p.getPointAtParam(t, q), Acad::eOk);
    return q;
}

TEST(PolylineSearch, VerticesAndPointsOfALongPolylineGetTheirParameters)
{
    struct Case {
        const char* name;
        double x0, y0;
        bool closed;
    };
    const Case cases[] = {
        {"open", 0.0, 0.0, false},
        {"closed: the last segment ends at vertex 0", -40.0, 7.0, true},
        {"survey-size coordinates", 2.6e6, 1.2e6, false},
    };
    std::mt19937_64 rng(14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = pline(Zigzag(300, c.x0, c.y0), c.closed);
        double end = 0.0;
        p->getEndParam(end);
        const double offset = 0.1 * 1e-13 * std::max(std::fabs(c.x0), 300.0);
        for (unsigned int i = 0; i < p->numVerts(); ++i) {
            AcGePoint3d v;
            p->getPointAt(i, v);
            EXPECT_EQ(ParamAt(*p, v), double(i)) << "vertex " << i;
            // A tenth of the tolerance from the vertex along its chord to
            // a neighbour, where the segment's own parameter is not whole:
            // still the vertex's whole parameter.
            AcGePoint3d w;
            p->getPointAt(i + 1 < p->numVerts() ? i + 1 : i - 1, w);
            EXPECT_EQ(ParamAt(*p, v + (w - v).normal() * offset), double(i)) << "near vertex " << i;
        }
        std::uniform_real_distribution<double> along(0.0, end);
        for (int k = 0; k < 200; ++k) {
            const double t = along(rng);
            const AcGePoint3d q = PointAt(*p, t);
            EXPECT_NEAR(ParamAt(*p, q), t, 1e-9) << "t=" << t;
            // Beside the polyline: no parameter.
            ParamAt(*p, q + AcGeVector3d(0, 0, 1e-3), Acad::ePointNotOnEntity);
        }
        ParamAt(*p, AcGePoint3d(c.x0 + 150.5, c.y0 + 30.0, 0), Acad::ePointNotOnEntity);
    }
}

// Out along a line and back over it, then out again: every point of the
// line lies on three segments at once; the first pass answers.
TEST(PolylineSearch, WhereThePolylineRunsOverItselfTheFirstPassAnswers)
{
    std::vector<Vtx> vs;
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 100; ++i)
            vs.push_back({pass % 2 == 0 ? double(i) : double(100 - i), 0.0});
    vs.push_back({100.0, 0.0});
    const auto p = pline(vs);
    // Also half the tolerance beside the line, outside every segment's box.
    const double tol =
        HostTol::kOnCurveSlack * std::max(AcGeContext::gTol.equalPoint(), HostTol::kRelativePoint * 100.0);
    for (const double x : {0.5, 17.25, 50.0 + 1.0 / 3.0, 98.75})
        for (const double y : {0.0, 0.5 * tol, -0.5 * tol})
            EXPECT_NEAR(ParamAt(*p, AcGePoint3d(x, y, 0)), x, 1e-12) << "x=" << x << " y=" << y;
    // A vertex that the later passes come back to: its first index.
    EXPECT_EQ(ParamAt(*p, AcGePoint3d(60, 0, 0)), 60.0);
}

TEST(PolylineSearch, AfterAnEditOrALiftTheSearchFollowsThePolyline)
{
    const auto p = pline(Zigzag(300, 0.0, 0.0));
    AcGePoint3d corner;
    p->getPointAt(151, corner);
    EXPECT_EQ(ParamAt(*p, corner), 151.0);
    // The corner's vertex removed: the corner is off the polyline now.
    ASSERT_EQ(p->removeVertexAt(151), Acad::eOk);
    ParamAt(*p, corner, Acad::ePointNotOnEntity);
    AcGePoint3d next;
    p->getPointAt(151, next);
    EXPECT_EQ(ParamAt(*p, next), 151.0);
    // Moved along its plane: found where it is now, not where it was.
    AcGeMatrix3d along;
    along.setToTranslation(AcGeVector3d(1000, 0, 0));
    ASSERT_EQ(p->transformBy(along), Acad::eOk);
    ParamAt(*p, next, Acad::ePointNotOnEntity);
    next += AcGeVector3d(1000, 0, 0);
    EXPECT_EQ(ParamAt(*p, next), 151.0);
    // Lifted along its normal: the same vertices, at the new height only.
    AcGeMatrix3d up;
    up.setToTranslation(AcGeVector3d(0, 0, 5));
    ASSERT_EQ(p->transformBy(up), Acad::eOk);
    ParamAt(*p, next, Acad::ePointNotOnEntity);
    EXPECT_EQ(ParamAt(*p, next + AcGeVector3d(0, 0, 5)), 151.0);
}

} // namespace
