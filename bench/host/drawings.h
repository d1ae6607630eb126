// The drawings of the curve kernel's benchmark, as plain descriptions that
// both the test host's drawing and OpenCASCADE's curves are built from:
// random bulge polylines, cubic splines with lines, and mixed lines, arcs
// and circles, each in a 1000 x 1000 square (std::mt19937_64, fixed seeds).
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace benchdrawing {

constexpr double kPi = 3.14159265358979323846;

struct Vertex {
    double x = 0.0, y = 0.0, bulge = 0.0;
};

struct Curve {
    enum Kind { kLine, kArc, kCircle, kPolyline, kSpline };
    Kind kind = kLine;
    // Line: its two ends. Polyline: its vertices with their bulges. Spline:
    // its control points (cubic, clamped uniform knots).
    std::vector<Vertex> points;
    // Arc and circle: centre, radius; arc: start and end angle (end above start).
    double cx = 0.0, cy = 0.0, r = 0.0, a0 = 0.0, a1 = 0.0;
};

using Drawing = std::vector<Curve>;

// Open polylines of the given number of vertices: random walks with steps of
// length 10, every segment an arc of bulge +0.5 or -0.5.
inline Drawing BulgePolylines(int count, int vertices, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, 1000.0), dir(0.0, 2.0 * kPi);
    std::bernoulli_distribution sign(0.5);
    Drawing d(static_cast<size_t>(count));
    for (Curve& c : d) {
        c.kind = Curve::kPolyline;
        double x = pos(rng), y = pos(rng);
        for (int v = 0; v < vertices; ++v) {
            c.points.push_back({x, y, sign(rng) ? 0.5 : -0.5});
            const double a = dir(rng);
            x += 10.0 * std::cos(a);
            y += 10.0 * std::sin(a);
        }
        c.points.back().bulge = 0.0;
    }
    return d;
}

// Cubic splines of 8 control points (random walks with steps of length 15
// that turn by at most 45 degrees, so that no spline loops: OpenCASCADE
// misses crossings on looping splines) and as many lines of length 50.
inline Drawing SplinesAndLines(int count, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, 1000.0), dir(0.0, 2.0 * kPi);
    std::uniform_real_distribution<double> turn(-kPi / 4.0, kPi / 4.0);
    Drawing d;
    for (int i = 0; i < count; ++i) {
        Curve s;
        s.kind = Curve::kSpline;
        double x = pos(rng), y = pos(rng), a = dir(rng);
        for (int v = 0; v < 8; ++v) {
            s.points.push_back({x, y, 0.0});
            a += turn(rng);
            x += 15.0 * std::cos(a);
            y += 15.0 * std::sin(a);
        }
        d.push_back(s);
        Curve l;
        const double lx = pos(rng), ly = pos(rng), la = dir(rng);
        l.points = {{lx, ly, 0.0}, {lx + 50.0 * std::cos(la), ly + 50.0 * std::sin(la), 0.0}};
        d.push_back(l);
    }
    return d;
}

// Lines of length 20, arcs (radius 5 to 15, sweep 0.5 to 5 radians) and
// circles (radius 2 to 10), in turn.
inline Drawing MixedCurves(int count, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, 1000.0), dir(0.0, 2.0 * kPi), arcR(5.0, 15.0),
        sweep(0.5, 5.0), circleR(2.0, 10.0);
    Drawing d(static_cast<size_t>(count));
    for (size_t i = 0; i < d.size(); ++i) {
        Curve& c = d[i];
        const double x = pos(rng), y = pos(rng);
        switch (i % 3) {
        case 0: {
            const double a = dir(rng);
            c.points = {{x, y, 0.0}, {x + 20.0 * std::cos(a), y + 20.0 * std::sin(a), 0.0}};
            break;
        }
        case 1:
            c.kind = Curve::kArc;
            c.cx = x;
            c.cy = y;
            c.r = arcR(rng);
            c.a0 = dir(rng);
            c.a1 = c.a0 + sweep(rng);
            break;
        default:
            c.kind = Curve::kCircle;
            c.cx = x;
            c.cy = y;
            c.r = circleR(rng);
        }
    }
    return d;
}

// The number of pieces OpenCASCADE's intersections give the drawing, by the
// break's rules: an open curve is cut at every meeting point other than its
// ends, a closed one where it meets others at two points or more. Pairs of
// curves (and of polyline segments) are intersected where their boxes meet.
struct OcctDrawing;
OcctDrawing* MakeOcctDrawing(const Drawing& d);
void FreeOcctDrawing(OcctDrawing* d);
size_t OcctPieces(const OcctDrawing& d);

} // namespace benchdrawing
