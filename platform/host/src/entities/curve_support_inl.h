// Template parts of curve_support.h.
#pragma once

#include <algorithm>
#include <cmath>

#include "host/tolerances.h"

namespace hostcurve {

template <typename PointAt>
std::vector<double> cutParams(const AcGeDoubleArray& params, double start, double end, bool closed, double tol,
                              PointAt pointAt)
{
    std::vector<double> ps;
    ps.reserve(params.length());
    const double slack = (end - start) * HostTol::kParamRangeRelative;
    for (double p : params) {
        if (!(p >= start - slack && p <= end + slack))
            continue; // outside the curve (or NaN)
        p = std::clamp(p, start, end);
        if (closed && p == end)
            p = start;
        ps.push_back(p);
    }
    std::sort(ps.begin(), ps.end());
    std::vector<double> out;
    out.reserve(ps.size());
    for (double p : ps) {
        if (!out.empty() && (p == out.back() || pointAt(p).isEqualTo(pointAt(out.back()), tolOf(tol))))
            continue;
        out.push_back(p);
    }
    // A closed curve: the last cut may coincide with the first across the
    // closing point.
    if (closed && out.size() > 1 && pointAt(out.back()).isEqualTo(pointAt(out.front()), tolOf(tol)) &&
        pointAt(out.back()).isEqualTo(pointAt(end), tolOf(tol)))
        out.pop_back();
    return out;
}

} // namespace hostcurve
