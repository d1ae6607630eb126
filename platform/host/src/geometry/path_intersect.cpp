// Intersections of two paths: every pair of elements whose boxes meet, then
// the meeting points made from what the pairs found (path_meetings.cpp:
// shared stretches joined across element boundaries and reported by their
// ends, one point per meeting), sorted along the first path. Long paths are
// paired through a grid over the second path.
#include <algorithm>
#include <cmath>

#include "geometry/path.h"
#include "geometry/path_meetings.h"
#include "geometry/scratch.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {
// Up to this many element pairs every pair is tried; beyond, a grid picks
// the pairs that can meet.
constexpr size_t kAllPairsLimit = 4096;
} // namespace

void intersectPaths(const Path& a, const Path& b, double tol, std::vector<Hit>& hits)
{
    hits.clear();
    if (!a.box.meets(b.box, tol))
        return;
    // Scratch lists reused from call to call on each thread.
    HOST_SCRATCH std::vector<Hit> all, local;
    HOST_SCRATCH std::vector<Overlap> overlaps, localOverlaps;
    all.clear();
    overlaps.clear();
    auto pair = [&](size_t i, size_t j) {
        const Element& ea = a.elements[i];
        const Element& eb = b.elements[j];
        if (!ea.box.meets(eb.box, tol))
            return;
        local.clear();
        localOverlaps.clear();
        intersectElements(ea, eb, tol, local, localOverlaps);
        for (Hit h : local) {
            h.ta += double(i);
            h.tb += double(j);
            all.push_back(h);
        }
        for (Overlap o : localOverlaps)
            overlaps.push_back(Overlap{o.ta0 + double(i), o.ta1 + double(i), o.tb0 + double(j), o.tb1 + double(j)});
    };
    const size_t na = a.elements.size(), nb = b.elements.size();
    if (na * nb <= kAllPairsLimit) {
        for (size_t i = 0; i < na; ++i)
            if (a.elements[i].box.meets(b.box, tol))
                for (size_t j = 0; j < nb; ++j)
                    pair(i, j);
    } else {
        // Long paths: b's elements in a uniform grid over b's box, about one
        // element per cell, so that each element of a meets only its
        // neighbourhood. Pairs are visited once (stamped with a's index).
        const Box2& bb = b.box;
        const double w = std::max(bb.x1 - bb.x0, tol), h = std::max(bb.y1 - bb.y0, tol);
        const int side = std::max(1, static_cast<int>(std::sqrt(double(nb))));
        auto cellX = [&](double x) { return std::clamp(static_cast<int>((x - bb.x0) / w * side), 0, side - 1); };
        auto cellY = [&](double y) { return std::clamp(static_cast<int>((y - bb.y0) / h * side), 0, side - 1); };
        std::vector<std::vector<size_t>> cells(static_cast<size_t>(side) * side);
        for (size_t j = 0; j < nb; ++j) {
            const Box2& e = b.elements[j].box;
            for (int cy = cellY(e.y0 - tol); cy <= cellY(e.y1 + tol); ++cy)
                for (int cx = cellX(e.x0 - tol); cx <= cellX(e.x1 + tol); ++cx)
                    cells[static_cast<size_t>(cy) * side + cx].push_back(j);
        }
        std::vector<size_t> stamp(nb, na); // na: not visited yet
        for (size_t i = 0; i < na; ++i) {
            const Box2& e = a.elements[i].box;
            if (!e.meets(bb, tol))
                continue;
            for (int cy = cellY(e.y0 - tol); cy <= cellY(e.y1 + tol); ++cy)
                for (int cx = cellX(e.x0 - tol); cx <= cellX(e.x1 + tol); ++cx)
                    for (size_t j : cells[static_cast<size_t>(cy) * side + cx])
                        if (stamp[j] != i) {
                            stamp[j] = i;
                            pair(i, j);
                        }
        }
    }
    mergeMeetings(a, b, tol, all, overlaps, hits);
}

} // namespace hostgeom
