// Intersections of two paths: every pair of elements whose boxes meet, then
// the meeting points made from what the pairs found (path_meetings.cpp:
// shared stretches joined across element boundaries and reported by their
// ends, one point per meeting), sorted along the first path. Long paths are
// paired through a box tree over the second path.
#include <algorithm>
#include <cmath>

#include "geometry/element_index.h"
#include "geometry/path.h"
#include "geometry/path_meetings.h"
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
    mergeMeetings(a, b, tol, all, overlaps, hits);
}

} // namespace hostgeom
