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
    // Room for the two ends, which a caller may add as bounds.
    ps.reserve(static_cast<std::size_t>(params.length()) + 2);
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
    // Thinned in place: each cut is compared with the last one kept.
    std::size_t kept = 0;
    AcGePoint3d keptPoint;
    for (const double p : ps) {
        if (kept > 0 && p == ps[kept - 1])
            continue;
        const AcGePoint3d point = pointAt(p);
        if (kept > 0 && point.isEqualTo(keptPoint, tolOf(tol)))
            continue;
        ps[kept++] = p;
        keptPoint = point;
    }
    ps.resize(kept);
    // A closed curve: the last cut may coincide with the first across the
    // closing point.
    if (closed && ps.size() > 1 && pointAt(ps.back()).isEqualTo(pointAt(ps.front()), tolOf(tol)) &&
        pointAt(ps.back()).isEqualTo(pointAt(end), tolOf(tol)))
        ps.pop_back();
    return ps;
}

} // namespace hostcurve
