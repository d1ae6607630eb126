// Intersections of two paths: every pair of elements whose boxes meet, then
// the shared stretches joined across element boundaries (only their ends are
// reported; points inside them are dropped), then one point per meeting
// (a vertex shared by two elements is found twice), sorted along the first
// path. Long paths are paired through a box tree over the second path.
#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/element_index.h"
#include "geometry/near_kept.h"
#include "geometry/path.h"
#include "geometry/scratch.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {
// Up to this many element pairs every pair is tried; beyond, a box tree picks
// the pairs that can meet.
constexpr size_t kAllPairsLimit = 4096;
// A path of this few elements is paired with every element of the other.
constexpr size_t kFewElements = 8;
} // namespace

void intersectPaths(const Path& a, const Path& b, double tol, std::vector<Hit>& hits)
{
    hits.clear();
    if (!a.box.meets(b.box, tol))
        return;
    // Scratch lists reused from call to call on each thread.
    HOST_SCRATCH std::vector<Hit> all, local;
    HOST_SCRATCH std::vector<Overlap> overlaps, localOverlaps, joined;
    all.clear();
    overlaps.clear();
    joined.clear();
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
            overlaps.push_back(Overlap{o.ta0 + double(i), o.ta1 + double(i)});
    };
    const size_t na = a.elements.size(), nb = b.elements.size();
    if (na * nb <= kAllPairsLimit || std::min(na, nb) <= kFewElements) {
        for (size_t i = 0; i < na; ++i)
            if (a.elements[i].box.meets(b.box, tol))
                for (size_t j = 0; j < nb; ++j)
                    pair(i, j);
    } else {
        // Long paths: the shorter one's elements in a box tree, so that each
        // element of the other meets only those near it (each pair found once).
        if (nb <= na) {
            const ElementIndex index(b.elements);
            for (size_t i = 0; i < na; ++i)
                if (a.elements[i].box.meets(b.box, tol))
                    index.query(a.elements[i].box, tol, [&](size_t j) { pair(i, j); });
        } else {
            const ElementIndex index(a.elements);
            for (size_t j = 0; j < nb; ++j)
                if (b.elements[j].box.meets(a.box, tol))
                    index.query(b.elements[j].box, tol, [&](size_t i) { pair(i, j); });
        }
    }
    // Sorted along a, ties by b: the order does not depend on the order in
    // which the pairs were visited.
    std::sort(all.begin(), all.end(),
              [](const Hit& x, const Hit& y) { return x.ta < y.ta || (x.ta == y.ta && x.tb < y.tb); });

    // Join shared stretches that continue across element boundaries.
    std::sort(overlaps.begin(), overlaps.end(), [](const Overlap& x, const Overlap& y) { return x.ta0 < y.ta0; });
    for (const Overlap& o : overlaps) {
        if (!joined.empty() && o.ta0 <= joined.back().ta1 + HostTol::kPathParamJoin)
            joined.back().ta1 = std::max(joined.back().ta1, o.ta1);
        else
            joined.push_back(o);
    }
    const double n = double(a.elements.size());
    // On a closed path a stretch through the closing point is one stretch.
    const bool wraps = a.closed && joined.size() > 1 && joined.front().ta0 <= HostTol::kPathParamJoin &&
                       joined.back().ta1 >= n - HostTol::kPathParamJoin;
    auto pathPoint = [&](double t) {
        const size_t i = std::min(a.elements.size() - 1, size_t(std::max(0.0, std::floor(t))));
        return pointAt(a.elements[i], std::clamp(t - double(i), 0.0, 1.0));
    };
    auto insideShared = [&](const Hit& h) {
        for (size_t k = 0; k < joined.size(); ++k) {
            const Overlap& o = joined[k];
            const bool openAtStart = wraps && k == 0;            // continues before 0
            const bool openAtEnd = wraps && k + 1 == joined.size(); // continues after n
            const bool afterStart = openAtStart ? h.ta >= o.ta0 : h.ta > o.ta0;
            const bool beforeEnd = openAtEnd ? h.ta <= o.ta1 : h.ta < o.ta1;
            if (!afterStart || !beforeEnd)
                continue;
            if (!openAtStart && dist(h.p, pathPoint(o.ta0)) <= tol)
                continue;
            if (!openAtEnd && dist(h.p, pathPoint(o.ta1)) <= tol)
                continue;
            return true;
        }
        return false;
    };
    NearKept kept;
    for (const Hit& h : all) {
        if (insideShared(h))
            continue;
        const bool repeat = kept.any(
            hits.size(), h.p.x, h.p.y, tol, [&](size_t k) { return std::make_pair(hits[k].p.x, hits[k].p.y); },
            [&](size_t k) { return dist(hits[k].p, h.p) <= tol; });
        if (!repeat)
            hits.push_back(h);
    }
}

} // namespace hostgeom
