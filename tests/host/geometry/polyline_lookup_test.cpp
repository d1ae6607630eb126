// How a polyline finds its own points: the parameter of a point (a vertex
// first, else the nearest segment, the first of equally near ones) checked
// against a search of every segment, on random polylines at three
// magnitudes and on fixtures where the nearest box is not the nearest
// segment; the pieces of a split meeting exactly at the point of each cut;
// and the parameter of a point on an arc near and beyond its ends, which is
// turned down early only where the point's angle would turn it down too.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "curve_builders.h"
#include "geometry/element_collect.h"
#include "geometry/path.h"
#include "host/tolerances.h"

using namespace geomtest;
using hostgeom::Element;
using hostgeom::V2;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Lookup {
    Acad::ErrorStatus status;
    double param;
};

// The reference: every vertex, then every segment projected, the nearest
// kept (the first of equals), for a polyline in the world XY plane.
Lookup SearchEverySegment(const AcDbPolyline& pl, const AcGePoint3d& p)
{
    const unsigned int n = pl.numVerts();
    double mag = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    std::vector<V2> vs(n);
    for (unsigned int i = 0; i < n; ++i) {
        AcGePoint2d v;
        pl.getPointAt(i, v);
        vs[i] = {v.x, v.y};
        mag = std::max({mag, std::fabs(v.x), std::fabs(v.y)});
    }
    const double tol =
        HostTol::kOnCurveSlack * hostgeom::pointTolerance(AcGeContext::gTol.equalPoint(), mag);
    for (unsigned int i = 0; i < n; ++i)
        if (AcGePoint3d(vs[i].x, vs[i].y, 0.0).distanceTo(p) <= tol)
            return {Acad::eOk, double(i)};
    const unsigned int count = pl.isClosed() ? n : n - 1;
    double best = INFINITY, param = 0.0;
    for (unsigned int i = 0; i < count; ++i) {
        double bulge = 0.0;
        pl.getBulgeAt(i, bulge);
        const Element e = hostgeom::makeBulgeSegment(vs[i], vs[(i + 1) % n], bulge);
        const hostgeom::Projection pr = hostgeom::project(e, V2{p.x, p.y});
        const double d = std::hypot(pr.distance, p.z);
        if (d < best) {
            best = d;
            param = i + pr.t;
        }
    }
    if (!(best <= tol))
        return {Acad::ePointNotOnEntity, 0.0};
    return {Acad::eOk, param};
}

void ExpectSameLookup(const AcDbPolyline& pl, const AcGePoint3d& p, const std::string& scenario)
{
    const Lookup want = SearchEverySegment(pl, p);
    double got = -1.0;
    ASSERT_EQ(pl.getParamAtPoint(p, got), want.status) << scenario;
    if (want.status == Acad::eOk) {
        EXPECT_EQ(got, want.param) << scenario; // to the bit
    }
}

std::unique_ptr<AcDbPolyline> RandomPolyline(std::mt19937_64& rng, double origin, double size, int most = 20)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double bulges[] = {0.0, 0.4, -0.5, 1.0, -2.5, 1e-7};
    std::vector<Vtx> vs;
    const int n = 2 + static_cast<int>(unit(rng) * (most - 2));
    for (int i = 0; i < n; ++i)
        vs.push_back({origin + size * unit(rng), origin + size * unit(rng),
                      bulges[static_cast<int>(unit(rng) * 6)] * (0.5 + unit(rng))});
    return pline(vs, unit(rng) < 0.3);
}

TEST(PolylineLookup, ParamOfAPointIsTheNearestSegmentsOfEverySegment)
{
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Origin and size: unit drawing, thousands, survey coordinates.
    const double places[][2] = {{0.0, 10.0}, {-3e3, 2e3}, {2.6e6, 300.0}};
    for (const auto& place : places) {
        for (int c = 0; c < 150; ++c) {
            // Now and then a long one, which is searched through its box tree.
            const auto pl = RandomPolyline(rng, place[0], place[1], c % 10 == 0 ? 300 : 20);
            const std::string scenario = "origin " + std::to_string(place[0]) + " polyline " + std::to_string(c);
            double end = 0.0;
            pl->getEndParam(end);
            for (int k = 0; k < 40; ++k) {
                AcGePoint3d on;
                pl->getPointAtParam(end * unit(rng), on);
                // On the curve, off it by about a tolerance (in and out of
                // the plane) and well off it.
                const double off = place[1] * std::pow(10.0, -16.0 + 12.0 * unit(rng));
                ExpectSameLookup(*pl, on, scenario);
                ExpectSameLookup(*pl, on + AcGeVector3d(off, -off, 0.0), scenario);
                ExpectSameLookup(*pl, on + AcGeVector3d(0.0, 0.0, off), scenario);
            }
            for (unsigned int i = 0; i < pl->numVerts(); ++i) {
                AcGePoint3d v;
                pl->getPointAt(i, v);
                ExpectSameLookup(*pl, v, scenario + " vertex");
            }
        }
    }
}

TEST(PolylineLookup, NearestBoxIsNotAlwaysTheAnswer)
{
    struct Case {
        const char* scenario;
        std::vector<Vtx> vertices;
        AcGePoint3d point;
        Acad::ErrorStatus status;
        double param;
    };
    const Case cases[] = {
        // (3, 0) lies on the first segment and on the third, whose box holds
        // it more deeply: the first of the two gives the parameter.
        {"crossing of two segments", {{0, 0}, {10, 0}, {6, 3}, {0, -3}}, {3, 0, 0}, Acad::eOk, 0.3},
        // Deep inside the box of a half circle, on the short segment within.
        {"segment inside an arc's box", {{-1, 1}, {1, 1}, {5, 0, 1.0}, {-5, 0}}, {0, 1, 0}, Acad::eOk, 0.5},
        // The half circle from (5, 0) through (0, 5); (0, -5) is on its
        // circle but beyond its end.
        {"on an arc's circle past its end", {{5, 0, 1.0}, {-5, 0}}, {0, -5, 0}, Acad::ePointNotOnEntity, 0.0},
        {"on the arc itself", {{5, 0, 1.0}, {-5, 0}}, {0, 5, 0}, Acad::eOk, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const auto pl = pline(c.vertices);
        double t = -1.0;
        ASSERT_EQ(pl->getParamAtPoint(c.point, t), c.status);
        if (c.status == Acad::eOk) {
            EXPECT_NEAR(t, c.param, 1e-12);
        }
        ExpectSameLookup(*pl, c.point, c.scenario);
    }
}

TEST(PolylineLookup, PiecesMeetExactlyAtThePointOfEachCut)
{
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int c = 0; c < 300; ++c) {
        const auto pl = RandomPolyline(rng, c % 2 ? 2.6e6 : 0.0, 50.0);
        SCOPED_TRACE("polyline " + std::to_string(c) + (pl->isClosed() ? " closed" : " open"));
        double end = 0.0;
        pl->getEndParam(end);
        std::vector<double> cuts;
        const int n = 1 + static_cast<int>(unit(rng) * 6);
        for (int k = 0; k < n; ++k)
            cuts.push_back(k == 0 && c % 3 == 0 && end >= 2.0 ? std::floor(1.0 + (end - 1.0) * unit(rng)) // a vertex
                                                         : end * (0.02 + 0.96 * unit(rng)));
        std::sort(cuts.begin(), cuts.end());
        AcGeDoubleArray params;
        for (double t : cuts)
            params.append(t);
        Pieces pieces;
        ASSERT_EQ(pl->getSplitCurves(params, pieces.items), Acad::eOk);
        // Cuts that fell on one point are one; the others each end a piece.
        std::vector<AcGePoint3d> cutPoints;
        for (double t : cuts) {
            AcGePoint3d p;
            pl->getPointAtParam(t, p);
            if (cutPoints.empty() || !p.isEqualTo(cutPoints.back()))
                cutPoints.push_back(p);
        }
        const int expected = static_cast<int>(cutPoints.size()) + (pl->isClosed() ? 0 : 1);
        ASSERT_EQ(pieces.size(), expected);
        for (int i = 0; i < pieces.size(); ++i) {
            AcGePoint3d start, finish;
            pieces.at(i)->getStartPoint(start);
            pieces.at(i)->getEndPoint(finish);
            // Open: piece i starts at cut i - 1 and ends at cut i. Closed:
            // piece i runs from cut i to the next, the last one wrapping.
            const int from = pl->isClosed() ? i : i - 1;
            const int to = pl->isClosed() ? (i + 1) % pieces.size() : i;
            if (from >= 0) {
                EXPECT_EQ(start, cutPoints[from]) << "start of piece " << i;
            }
            // The piece across the closing point ends at the first cut's
            // parameter plus the end parameter, brought back: its point
            // there may differ from the first cut's in the last bit.
            const bool acrossTheClose = pl->isClosed() && to == 0;
            if (acrossTheClose) {
                EXPECT_LT(finish.distanceTo(cutPoints[to]), 1e-9 * (1.0 + cutPoints[to].asVector().length()));
            } else if (to < static_cast<int>(cutPoints.size())) {
                EXPECT_EQ(finish, cutPoints[to]) << "end of piece " << i;
            }
        }
    }
}

// An arc of the given sweep from angle 0.7 about a centre at the given
// magnitude, and a point on its circle past its start or its end by a number
// of tolerances along the arc plus an angle.
TEST(PolylineLookup, ArcParamNearAndBeyondTheEnds)
{
    struct Case {
        const char* scenario;
        double sweep;
        bool atEnd;         // past the end, else before the start
        double tolerances;  // along the arc, negative: inside
        double radians;
        bool accepted;
    };
    const Case cases[] = {
        {"inside, near the start", 1.8, false, -5.0, 0.0, true},
        {"inside, near the end", 1.8, true, -5.0, 0.0, true},
        {"within tol before the start", 1.8, false, 0.9, 0.0, true},
        {"within tol past the end", 1.8, true, 0.9, 0.0, true},
        {"beyond tol before the start", 1.8, false, 1.5, 0.0, false},
        {"beyond tol past the end", 1.8, true, 1.5, 0.0, false},
        {"clockwise, within tol past the end", -1.8, true, 0.9, 0.0, true},
        {"clockwise, within tol before the start", -1.8, false, 0.9, 0.0, true},
        {"clockwise, beyond tol past the end", -1.8, true, 1.5, 0.0, false},
        {"clockwise, far before the start", -1.8, false, 0.0, 1.0, false},
        {"half turn, within tol past the end", kPi, true, 0.9, 0.0, true},
        {"half turn, far past the end", kPi, true, 0.0, 1.0, false},
        {"more than a half turn, within tol past the end", 4.0, true, 0.9, 0.0, true},
        {"more than a half turn, within tol before the start", 4.0, false, 0.9, 0.0, true},
        {"round the back of a short arc", 0.3, true, 0.0, 3.0, false},
    };
    for (const double magnitude : {1.0, 1e4, 2.6e6}) {
        const double r = 3.0;
        const double tol = hostgeom::pointTolerance(AcGeContext::gTol.equalPoint(), magnitude);
        const V2 center{magnitude, -magnitude};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.scenario) + " at " + std::to_string(magnitude));
            const Element e = hostgeom::makeArc(center, r, 0.7, c.sweep, /*full=*/false);
            const double sense = c.sweep >= 0.0 ? 1.0 : -1.0;
            const double past = sense * (c.tolerances * tol / r + c.radians);
            const double angle = c.atEnd ? 0.7 + c.sweep + past : 0.7 - past;
            const V2 p{center.x + r * std::cos(angle), center.y + r * std::sin(angle)};
            double t = -1.0;
            ASSERT_EQ(hostgeom::arcParam(e, p, tol, t), c.accepted);
            if (c.accepted) {
                EXPECT_NEAR(t, c.atEnd ? 1.0 : 0.0, 1e-6);
            }
        }
    }
}

} // namespace
