// One table of folds: curves that run along another curve and turn back
// over it, with the points where the two meet. Two curves that share a
// stretch meet at its two ends only; a stretch ends where either curve
// leaves the other or turns back over it, so every turning point over the
// other curve is a meeting point and every point the two pass through
// together is not.
//
// Each curve is given by its geometry (straight pieces and circular arcs,
// every end, centre and squared radius exact in binary, so that CGAL's exact
// arithmetic sees the very same curves) and can be made as any class that
// can draw it: a line or an arc (one piece), a circle, a polyline (with
// bulges), the polyline with a vertex added inside each piece, or a spline
// (a quadratic piece per straight piece or per quarter of an arc, rational
// on arcs, with uneven speed on straight pieces).
//
// Used by intersect_folds_test.cpp (the kernel, in every class, direction
// and operand order) and cgal_fold_reference_test.cpp (the table's points
// against CGAL).
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "curve_builders.h"

namespace geomtest {

// A straight piece, or an arc of the circle (cx, cy, r) from its start to
// its end, counter-clockwise when ccw.
struct Piece {
    double x0, y0, x1, y1;
    bool arc = false;
    double cx = 0.0, cy = 0.0, r = 0.0;
    bool ccw = true;
};

struct Geometry {
    std::vector<Piece> pieces;
    bool closed = false;
    // A whole circle (centre cx, cy and radius r of its one piece).
    bool circle = false;
};

// Geometry written as a walk: Walk(0, 0).to(2, 1).arc(...).
class Walk {
public:
    Walk(double x, double y) : x_(x), y_(y) {}
    Walk& to(double x, double y)
    {
        g_.pieces.push_back(Piece{x_, y_, x, y});
        x_ = x;
        y_ = y;
        return *this;
    }
    Walk& arc(double x, double y, double cx, double cy, double r, bool ccw)
    {
        g_.pieces.push_back(Piece{x_, y_, x, y, true, cx, cy, r, ccw});
        x_ = x;
        y_ = y;
        return *this;
    }
    // Back to the start with a straight piece: a closed curve.
    Walk& close()
    {
        to(g_.pieces.front().x0, g_.pieces.front().y0);
        g_.closed = true;
        return *this;
    }
    operator Geometry() const { return g_; }

private:
    Geometry g_;
    double x_, y_;
};

inline Geometry wholeCircle(double cx, double cy, double r)
{
    Geometry g;
    g.pieces.push_back(Piece{cx + r, cy, cx + r, cy, true, cx, cy, r, true});
    g.closed = true;
    g.circle = true;
    return g;
}

struct Fold {
    const char* name;
    Geometry base, fold;
    std::vector<std::pair<double, double>> meets;
};

constexpr double kFoldPi = 3.14159265358979323846;

inline const std::vector<Fold>& foldTable()
{
    static const std::vector<Fold> table = [] {
        const Geometry straight = Walk(0, 0).to(16, 8);
        const Geometry corner = Walk(0, 0).to(8, 4).to(8, 12);
        const Geometry upperHalf = Walk(5, 0).arc(-5, 0, 0, 0, 5, /*ccw=*/true);
        return std::vector<Fold>{
            {"a spike turning back inside the other", straight, Walk(0, 0).to(2, 1).to(-4, -2), {{0, 0}, {2, 1}}},
            {"a spike over the middle of the other", Walk(16, 8).to(-10, -5), Walk(0, 0).to(2, 1).to(-4, -2),
             {{0, 0}, {2, 1}, {-4, -2}}},
            {"turning at the other's end", straight, Walk(4, 2).to(16, 8).to(8, 4), {{4, 2}, {16, 8}, {8, 4}}},
            {"turning beyond the other's end", straight, Walk(4, 2).to(20, 10).to(8, 4), {{4, 2}, {16, 8}, {8, 4}}},
            {"turning at the other's vertex", corner, Walk(2, 1).to(8, 4).to(4, 2), {{2, 1}, {8, 4}, {4, 2}}},
            {"round the other's corner, turning inside its next segment", corner,
             Walk(2, 1).to(8, 4).to(8, 10).to(8, 6), {{2, 1}, {8, 10}, {8, 6}}},
            {"a zigzag turning over the other twice", straight, Walk(0, 0).to(8, 4).to(4, 2).to(12, 6),
             {{0, 0}, {8, 4}, {4, 2}, {12, 6}}},
            {"a fold that leaves the other and comes back", straight,
             Walk(2, 1).to(10, 5).to(6, 3).to(6, 6).to(12, 6).to(14, 7),
             {{2, 1}, {10, 5}, {6, 3}, {12, 6}, {14, 7}}},
            {"both curves folding", Walk(0, 0).to(10, 5).to(4, 2), Walk(2, 1).to(8, 4).to(6, 3),
             {{2, 1}, {8, 4}, {6, 3}, {4, 2}}},
            {"through the closing point of a closed curve", Walk(0, 0).to(10, 0).to(10, 10).to(0, 10).close(),
             Walk(0, 5).to(0, 0).to(5, 0).to(2, 0), {{0, 5}, {5, 0}, {2, 0}}},
            {"over an arc, turning inside it", upperHalf,
             Walk(4, 3).arc(-3, 4, 0, 0, 5, /*ccw=*/true).arc(3, 4, 0, 0, 5, /*ccw=*/false),
             {{4, 3}, {-3, 4}, {3, 4}}},
            {"over an arc, turning beyond its end", upperHalf,
             Walk(3, 4).arc(-4, -3, 0, 0, 5, /*ccw=*/true).arc(0, 5, 0, 0, 5, /*ccw=*/false),
             {{3, 4}, {-5, 0}, {0, 5}}},
            {"over a circle, across the point where its parameter starts", wholeCircle(0, 0, 5),
             Walk(4, -3).arc(3, 4, 0, 0, 5, /*ccw=*/true).arc(4, 3, 0, 0, 5, /*ccw=*/false),
             {{4, -3}, {3, 4}, {4, 3}}},
            {"from a straight piece onto an arc, turning on the arc",
             Walk(-10, 0).to(-5, 0).arc(5, 0, 0, 0, 5, /*ccw=*/false),
             Walk(-8, 0).to(-5, 0).arc(-3, 4, 0, 0, 5, /*ccw=*/false).arc(-4, 3, 0, 0, 5, /*ccw=*/true),
             {{-8, 0}, {-3, 4}, {-4, 3}}},
        };
    }();
    return table;
}

// The same curve run the other way.
inline Geometry reversed(const Geometry& g)
{
    Geometry r = g;
    r.pieces.clear();
    for (auto it = g.pieces.rbegin(); it != g.pieces.rend(); ++it)
        r.pieces.push_back(Piece{it->x1, it->y1, it->x0, it->y0, it->arc, it->cx, it->cy, it->r, !it->ccw});
    return r;
}

// The signed sweep of an arc piece (counter-clockwise positive).
inline double sweepOf(const Piece& p)
{
    const double a0 = std::atan2(p.y0 - p.cy, p.x0 - p.cx), a1 = std::atan2(p.y1 - p.cy, p.x1 - p.cx);
    const double ccw = std::fmod(a1 - a0 + 4.0 * kFoldPi, 2.0 * kFoldPi);
    return p.ccw ? ccw : ccw - 2.0 * kFoldPi;
}

// The arc piece cut into parts of equal sweep (the inner ends are not exact).
inline std::vector<Piece> cutArc(const Piece& p, int parts)
{
    const double a0 = std::atan2(p.y0 - p.cy, p.x0 - p.cx), sweep = sweepOf(p);
    std::vector<Piece> out;
    double x = p.x0, y = p.y0;
    for (int k = 1; k <= parts; ++k) {
        const double a = a0 + sweep * k / parts;
        const double nx = k == parts ? p.x1 : p.cx + p.r * std::cos(a), ny = k == parts ? p.y1 : p.cy + p.r * std::sin(a);
        out.push_back(Piece{x, y, nx, ny, true, p.cx, p.cy, p.r, p.ccw});
        x = nx;
        y = ny;
    }
    return out;
}

enum class Make { kLine, kArc, kCircle, kPolyline, kPolylineWithMoreVertices, kSpline };

inline const char* nameOf(Make m)
{
    switch (m) {
    case Make::kLine:
        return "line";
    case Make::kArc:
        return "arc";
    case Make::kCircle:
        return "circle";
    case Make::kPolyline:
        return "polyline";
    case Make::kPolylineWithMoreVertices:
        return "polyline with more vertices";
    case Make::kSpline:
        return "spline";
    }
    return "?";
}

// The classes that can draw the geometry.
inline std::vector<Make> makesOf(const Geometry& g)
{
    if (g.circle)
        return {Make::kCircle};
    std::vector<Make> out;
    if (g.pieces.size() == 1)
        out.push_back(g.pieces[0].arc ? Make::kArc : Make::kLine);
    out.insert(out.end(), {Make::kPolyline, Make::kPolylineWithMoreVertices, Make::kSpline});
    return out;
}

inline CurvePtr polylineOf(const std::vector<Piece>& pieces, bool closed)
{
    std::vector<Vtx> vs;
    for (const Piece& p : pieces)
        vs.push_back({p.x0, p.y0, p.arc ? std::tan(sweepOf(p) / 4.0) : 0.0});
    if (!closed)
        vs.push_back({pieces.back().x1, pieces.back().y1});
    return CurvePtr(pline(vs, closed).release());
}

// A quadratic piece per straight piece (its middle control point off centre,
// so that it does not run at constant speed) and per arc of at most a
// quarter circle (rational, exact); the pieces meet at double knots.
inline CurvePtr splineOf(const std::vector<Piece>& pieces)
{
    std::vector<Piece> parts;
    for (const Piece& p : pieces) {
        if (!p.arc) {
            parts.push_back(p);
            continue;
        }
        const int n = static_cast<int>(std::ceil(std::fabs(sweepOf(p)) / (kFoldPi / 2.0) - 1e-9));
        for (const Piece& q : cutArc(p, n))
            parts.push_back(q);
    }
    std::vector<AcGePoint3d> cps;
    std::vector<double> weights, knots{0, 0, 0};
    bool rational = false;
    for (size_t k = 0; k < parts.size(); ++k) {
        const Piece& p = parts[k];
        cps.emplace_back(p.x0, p.y0, 0.0);
        weights.push_back(1.0);
        if (!p.arc) {
            cps.emplace_back(p.x0 + 0.3 * (p.x1 - p.x0), p.y0 + 0.3 * (p.y1 - p.y0), 0.0);
            weights.push_back(1.0);
        } else {
            const double half = sweepOf(p) / 2.0, a = std::atan2(p.y0 - p.cy, p.x0 - p.cx) + half;
            const double reach = p.r / std::cos(half);
            cps.emplace_back(p.cx + reach * std::cos(a), p.cy + reach * std::sin(a), 0.0);
            weights.push_back(std::cos(half));
            rational = true;
        }
        if (k + 1 < parts.size()) {
            knots.push_back(double(k + 1));
            knots.push_back(double(k + 1));
        }
    }
    cps.emplace_back(parts.back().x1, parts.back().y1, 0.0);
    weights.push_back(1.0);
    knots.insert(knots.end(), 3, double(parts.size()));
    return CurvePtr(nurbs(2, cps, knots, rational ? weights : std::vector<double>{}).release());
}

inline CurvePtr make(Make m, const Geometry& g)
{
    const Piece& p = g.pieces.front();
    switch (m) {
    case Make::kLine:
        return line(p.x0, p.y0, p.x1, p.y1);
    case Make::kArc: {
        // An arc entity runs counter-clockwise: a clockwise piece from its end.
        const double a0 = std::atan2(p.y0 - p.cy, p.x0 - p.cx), a1 = std::atan2(p.y1 - p.cy, p.x1 - p.cx);
        return p.ccw ? arc(p.cx, p.cy, p.r, a0, a1) : arc(p.cx, p.cy, p.r, a1, a0);
    }
    case Make::kCircle:
        return circle(p.cx, p.cy, p.r);
    case Make::kPolyline:
        return polylineOf(g.pieces, g.closed);
    case Make::kPolylineWithMoreVertices: {
        std::vector<Piece> more;
        for (const Piece& q : g.pieces) {
            if (q.arc) {
                for (const Piece& h : cutArc(q, 2))
                    more.push_back(h);
            } else {
                const double mx = q.x0 + 0.375 * (q.x1 - q.x0), my = q.y0 + 0.375 * (q.y1 - q.y0);
                more.push_back(Piece{q.x0, q.y0, mx, my});
                more.push_back(Piece{mx, my, q.x1, q.y1});
            }
        }
        return polylineOf(more, g.closed);
    }
    case Make::kSpline:
        return splineOf(g.pieces);
    }
    return nullptr;
}

} // namespace geomtest
