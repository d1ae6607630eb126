// intersectWith of the curve kernel, each pair kind beside OpenCASCADE's
// Geom2dAPI_InterCurveCurve on the same curves: segment x segment, arc x
// line, polyline x polyline (straight polylines, a degree-1 B-spline for
// OpenCASCADE) and cubic spline x cubic spline. Each benchmark cycles
// through a fixed pool of random pairs (seeded), about half of which meet.
#include <benchmark/benchmark.h>

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <memory>
#include <random>
#include <vector>

#include "host/db_curves.h"

namespace {

// Generator functions fill a Pool with random curve pairs, each stored both as kernel objects and
// as OpenCASCADE curves from the same numbers. The pool accessors build each pool once and share
// it, and kernel and occt step through it one pair per iteration, wrapping at the end. Both report
// the mean number of points found per call, so that a pair of timings can be checked for having
// done the same work. The two line benchmarks at the end reuse the first curves of the segment
// pool, whose lines are 20 long.
constexpr int kPairs = 256;
constexpr double kTwoPi = 6.283185307179586;

// Index i is one pair: a[i] with b[i] for the kernel, oa[i] with ob[i] for OpenCASCADE. All four
// vectors must have equal length, because the loops wrap on the size of a or oa and use the same
// index for the other side.
struct Pool {
    std::vector<std::unique_ptr<AcDbCurve>> a, b;
    std::vector<Handle(Geom2d_Curve)> oa, ob;
};

Handle(Geom2d_Curve) occtSegment(double x0, double y0, double x1, double y1)
{
    const gp_Pnt2d p0(x0, y0), p1(x1, y1);
    // gp_Dir2d normalises the vector, so the line's parameter is the distance from p0 and the trim
    // from 0 to the distance ends at p1. From (0, 0) to (3, 4) the direction is (0.6, 0.8) and the
    // trim runs from 0 to 5. The ends must differ, as a zero vector has no direction.
    Handle(Geom2d_Line) l = new Geom2d_Line(p0, gp_Dir2d(x1 - x0, y1 - y0));
    return new Geom2d_TrimmedCurve(l, 0.0, p0.Distance(p1));
}

// A B-spline through (for OpenCASCADE) the given poles with a clamped
// uniform knot vector.
Handle(Geom2d_Curve) occtBSpline(const std::vector<gp_Pnt2d>& poles, int degree, std::vector<double>& flatKnots)
{
    const int n = static_cast<int>(poles.size());
    TColgp_Array1OfPnt2d p(1, n);
    for (int i = 0; i < n; ++i)
        p.SetValue(i + 1, poles[i]);
    // There must be more poles than the degree. Seven poles of degree 3 give 4 spans: knots 0 to 4
    // with multiplicities 4, 1, 1, 1, 4, whose sum 11 is poles + degree + 1.
    const int spans = n - degree;
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    flatKnots.assign(degree + 1, 0.0);
    for (int i = 0; i <= spans; ++i) {
        knots.SetValue(i + 1, double(i));
        mults.SetValue(i + 1, (i == 0 || i == spans) ? degree + 1 : 1);
        // Only inner knots are added here, since the repeated end knots go in before and after the
        // loop. Seven cubic poles give 0 0 0 0 1 2 3 4 4 4 4, the same vector written out in full
        // for AcDbSpline.
        if (i > 0 && i < spans)
            flatKnots.push_back(double(i));
    }
    flatKnots.insert(flatKnots.end(), degree + 1, double(spans));
    return new Geom2d_BSplineCurve(p, knots, mults, degree);
}

Pool segments()
{
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> pos(0.0, 20.0), dir(0.0, kTwoPi);
    Pool pool;
    for (int i = 0; i < kPairs; ++i) {
        for (int k = 0; k < 2; ++k) {
            // The declarators are evaluated from left to right, so the order of the draws, and
            // with it the pool, is fixed by the seed.
            const double x = pos(rng), y = pos(rng), a = dir(rng);
            const double x1 = x + 20.0 * std::cos(a), y1 = y + 20.0 * std::sin(a);
            (k == 0 ? pool.a : pool.b).push_back(std::make_unique<AcDbLine>(AcGePoint3d(x, y, 0), AcGePoint3d(x1, y1, 0)));
            (k == 0 ? pool.oa : pool.ob).push_back(occtSegment(x, y, x1, y1));
        }
    }
    return pool;
}

Pool arcsAndLines()
{
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> pos(0.0, 20.0), dir(0.0, kTwoPi), radius(3.0, 10.0);
    Pool pool;
    for (int i = 0; i < kPairs; ++i) {
        const double cx = pos(rng), cy = pos(rng), r = radius(rng), a0 = dir(rng), sweep = dir(rng);
        // The end angle may pass a full turn: a0 = 5 with a sweep of 3 ends at 8.
        pool.a.push_back(std::make_unique<AcDbArc>(AcGePoint3d(cx, cy, 0), AcGeVector3d::kZAxis, r, a0, a0 + sweep));
        // The circle's axis points along +x, so its parameter is the counter-clockwise angle that
        // the kernel's arc also uses.
        Handle(Geom2d_Circle) c = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(cx, cy), gp_Dir2d(1, 0)), r);
        pool.oa.push_back(new Geom2d_TrimmedCurve(c, a0, a0 + sweep));
        const double x = pos(rng), y = pos(rng), a = dir(rng);
        const double x1 = x + 20.0 * std::cos(a), y1 = y + 20.0 * std::sin(a);
        pool.b.push_back(std::make_unique<AcDbLine>(AcGePoint3d(x, y, 0), AcGePoint3d(x1, y1, 0)));
        pool.ob.push_back(occtSegment(x, y, x1, y1));
    }
    return pool;
}

// Random walks of n vertices; degree 1 gives polylines, degree 3 splines.
Pool walks(int vertices, int degree, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, 20.0), step(-6.0, 6.0);
    Pool pool;
    for (int i = 0; i < kPairs; ++i) {
        for (int k = 0; k < 2; ++k) {
            std::vector<gp_Pnt2d> pts;
            double x = pos(rng), y = pos(rng);
            for (int v = 0; v < vertices; ++v) {
                pts.emplace_back(x, y);
                x += step(rng);
                y += step(rng);
            }
            std::vector<double> flat;
            (k == 0 ? pool.oa : pool.ob).push_back(occtBSpline(pts, degree, flat));
            // A clamped B-spline of degree 1 runs straight from pole to pole, so a polyline with
            // the poles as vertices covers the same points.
            if (degree == 1) {
                auto pl = std::make_unique<AcDbPolyline>(vertices);
                for (int v = 0; v < vertices; ++v)
                    pl->addVertexAt(v, AcGePoint2d(pts[v].X(), pts[v].Y()));
                (k == 0 ? pool.a : pool.b).push_back(std::move(pl));
            } else {
                AcGePoint3dArray ctrl;
                // The weights stay empty, which goes with the non-rational flag passed below.
                AcGeDoubleArray knots, weights;
                for (const gp_Pnt2d& p : pts)
                    ctrl.append(AcGePoint3d(p.X(), p.Y(), 0.0));
                for (double u : flat)
                    knots.append(u);
                (k == 0 ? pool.a : pool.b)
                    .push_back(std::make_unique<AcDbSpline>(degree, false, false, false, ctrl, knots, weights));
            }
        }
    }
    return pool;
}

void kernel(benchmark::State& state, const Pool& pool)
{
    AcGePoint3dArray pts(16);
    size_t i = 0, found = 0;
    for (auto _ : state) {
        // Emptied each round so that length() counts this pair's points alone.
        pts.removeAll();
        pool.a[i]->intersectWith(pool.b[i].get(), AcDb::kOnBothOperands, pts);
        found += pts.length();
        benchmark::DoNotOptimize(pts.asArrayPtr());
        i = (i + 1) % pool.a.size();
    }
    // The mean is over iterations, not over the pool: after 600 iterations pairs 0 to 87 have
    // counted three times and the others twice.
    state.counters["points/pair"] = benchmark::Counter(double(found) / double(state.iterations()));
}

void occt(benchmark::State& state, const Pool& pool)
{
    size_t i = 0, found = 0;
    Geom2dAPI_InterCurveCurve inter;
    for (auto _ : state) {
        inter.Init(pool.oa[i], pool.ob[i], 1e-10);
        // Counts isolated points only; stretches where two curves overlap are reported separately
        // as segments.
        found += inter.NbPoints();
        i = (i + 1) % pool.oa.size();
    }
    state.counters["points/pair"] = benchmark::Counter(double(found) / double(state.iterations()));
}

const Pool& segmentPool()
{
    // The library may call a benchmark function several times while it settles on an iteration
    // count; the static keeps the pool from being rebuilt each time.
    static const Pool p = segments();
    return p;
}
const Pool& arcPool()
{
    static const Pool p = arcsAndLines();
    return p;
}
const Pool& polylinePool()
{
    static const Pool p = walks(12, 1, 3);
    return p;
}
const Pool& splinePool()
{
    static const Pool p = walks(7, 3, 4);
    return p;
}

// The pool argument is evaluated before kernel is entered, so building it falls outside the timed
// loop.
void BM_SegmentSegment_Kernel(benchmark::State& s) { kernel(s, segmentPool()); }
void BM_SegmentSegment_OpenCascade(benchmark::State& s) { occt(s, segmentPool()); }
void BM_ArcLine_Kernel(benchmark::State& s) { kernel(s, arcPool()); }
void BM_ArcLine_OpenCascade(benchmark::State& s) { occt(s, arcPool()); }
void BM_PolylinePolyline_Kernel(benchmark::State& s) { kernel(s, polylinePool()); }
void BM_PolylinePolyline_OpenCascade(benchmark::State& s) { occt(s, polylinePool()); }
void BM_SplineSpline_Kernel(benchmark::State& s) { kernel(s, splinePool()); }
void BM_SplineSpline_OpenCascade(benchmark::State& s) { occt(s, splinePool()); }

// The rest of a line's road through a break: its parameter at a meeting
// point, and its split into pieces (which allocates the pieces).
void BM_LineParamAtPoint_Kernel(benchmark::State& state)
{
    const Pool& pool = segmentPool();
    std::vector<AcGePoint3d> mids;
    for (const auto& c : pool.a) {
        AcGePoint3d p;
        // Taken from the curve itself, so that mids[i] lies on pool.a[i] and the timed call looks
        // up a point that is on the line.
        c->getPointAtParam(7.3, p);
        mids.push_back(p);
    }
    size_t i = 0;
    double t = 0.0;
    for (auto _ : state) {
        pool.a[i]->getParamAtPoint(mids[i], t);
        benchmark::DoNotOptimize(t);
        i = (i + 1) % pool.a.size();
    }
}

void BM_LineSplitTwice_Kernel(benchmark::State& state)
{
    const Pool& pool = segmentPool();
    // Ascending and inside the line's range of 0 to 20, so each line splits into pieces of length
    // 5, 7.5 and 7.5.
    const AcGeDoubleArray params{5.0, 12.5};
    size_t i = 0;
    for (auto _ : state) {
        AcDbVoidPtrArray pieces;
        pool.a[i]->getSplitCurves(params, pieces);
        // The array holds plain pointers and frees nothing, so the pieces are deleted here, inside
        // the timed loop. The cast is needed for their destructors to run.
        for (void* p : pieces)
            delete static_cast<AcDbEntity*>(p);
        i = (i + 1) % pool.a.size();
    }
}

BENCHMARK(BM_LineParamAtPoint_Kernel);
BENCHMARK(BM_LineSplitTwice_Kernel);
BENCHMARK(BM_SegmentSegment_Kernel);
BENCHMARK(BM_SegmentSegment_OpenCascade);
BENCHMARK(BM_ArcLine_Kernel);
BENCHMARK(BM_ArcLine_OpenCascade);
BENCHMARK(BM_PolylinePolyline_Kernel);
BENCHMARK(BM_PolylinePolyline_OpenCascade);
BENCHMARK(BM_SplineSpline_Kernel);
BENCHMARK(BM_SplineSpline_OpenCascade);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
