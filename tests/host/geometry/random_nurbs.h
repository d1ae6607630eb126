// Random NURBS curves for the kernel's own tests: control points within
// +-1e3, knots with interior repeats up to the degree, optionally rational
// and optionally unclamped at the ends. Some come out with an empty domain;
// callers skip those.
#pragma once

#include <random>

#include "geometry/nurbs.h"

namespace testnurbs {

inline hostgeom::Nurbs RandomCurve(std::mt19937_64& rng, int degree, bool rational, bool clamped)
{
    std::uniform_int_distribution<int> count(degree + 1, degree + 40), repeat(1, degree);
    std::uniform_real_distribution<double> coord(-1e3, 1e3), weight(0.2, 5.0), gap(0.1, 2.0);
    hostgeom::Nurbs c;
    c.degree = degree;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        const double w = rational ? weight(rng) : 1.0;
        c.cp.push_back(hostgeom::H4{coord(rng) * w, coord(rng) * w, coord(rng) * w, w});
    }
    const size_t inner = size_t(n + degree + 1) - (clamped ? degree + 1 : 0);
    double u = 0.0;
    if (clamped)
        c.knots.assign(degree + 1, u);
    while (c.knots.size() < inner) {
        u += gap(rng);
        for (int r = repeat(rng); r > 0 && c.knots.size() < inner; --r)
            c.knots.push_back(u);
    }
    if (clamped)
        c.knots.insert(c.knots.end(), degree + 1, u + gap(rng));
    return c;
}

} // namespace testnurbs
