// A bare 2D vector for the kernel's inner loops (the host's AcGe values carry
// tolerances and matrices that the intersections do not need), and the 2D
// axis-aligned box that subdivision prunes with.
#pragma once

#include <algorithm>
#include <cmath>

namespace hostgeom {

struct V2 {
    double x = 0.0;
    double y = 0.0;
};

inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, double s) { return {a.x * s, a.y * s}; }
inline V2 operator*(double s, V2 a) { return {a.x * s, a.y * s}; }
inline double dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
// sqrt of the sum of squares rather than hypot: several times faster, and
// drawing coordinates (|x| < 1e150) cannot overflow the squares.
inline double norm(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double dist(V2 a, V2 b) { return norm(a - b); }
// Exact comparison, for points copied unchanged from the input.
inline bool sameExactly(V2 a, V2 b) { return a.x == b.x && a.y == b.y; }
inline bool finite(V2 a) { return std::isfinite(a.x) && std::isfinite(a.y); }
// The magnitude of the coordinates, which sets the point tolerance.
inline double magnitude(V2 a) { return std::max(std::fabs(a.x), std::fabs(a.y)); }

struct Box2 {
    double x0 = 0.0, y0 = 0.0, x1 = -1.0, y1 = -1.0; // empty until a point is added

    static Box2 of(V2 a)
    {
        Box2 b;
        b.x0 = b.x1 = a.x;
        b.y0 = b.y1 = a.y;
        return b;
    }
    bool empty() const { return x1 < x0; }
    void add(V2 p)
    {
        if (empty()) {
            *this = of(p);
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    void add(const Box2& b)
    {
        if (b.empty())
            return;
        add(V2{b.x0, b.y0});
        add(V2{b.x1, b.y1});
    }
    double diagonal() const { return empty() ? 0.0 : std::hypot(x1 - x0, y1 - y0); }
    double magnitude() const
    {
        return empty() ? 0.0 : std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    }
    // True when the boxes come within tol of each other.
    bool meets(const Box2& b, double tol) const
    {
        return !(b.x0 > x1 + tol || x0 > b.x1 + tol || b.y0 > y1 + tol || y0 > b.y1 + tol);
    }
};

} // namespace hostgeom
