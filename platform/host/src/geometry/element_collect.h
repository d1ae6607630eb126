// Gathers the meeting points of one pair of elements: a point within the
// tolerance of an element's end becomes that exact end (the first operand's
// ends win over the second's), and a point within the tolerance of one
// already gathered is dropped.
#pragma once

#include <vector>

#include "geometry/path.h"

namespace hostgeom {

class HitCollector {
public:
    HitCollector(const Element& a, const Element& b, double tol, std::vector<Hit>& out)
        : a_(a), b_(b), tol_(tol), out_(out), first_(out.size())
    {
    }

    void add(V2 p, double ta, double tb)
    {
        bool snapped = false;
        if (!a_.full) {
            if (dist(p, a_.a) <= tol_) {
                p = a_.a;
                ta = 0.0;
                snapped = true;
            } else if (dist(p, a_.b) <= tol_) {
                p = a_.b;
                ta = 1.0;
                snapped = true;
            }
        }
        if (!b_.full) {
            if (dist(p, b_.a) <= tol_) {
                if (!snapped)
                    p = b_.a;
                tb = 0.0;
            } else if (dist(p, b_.b) <= tol_) {
                if (!snapped)
                    p = b_.b;
                tb = 1.0;
            }
        }
        for (size_t i = first_; i < out_.size(); ++i)
            if (dist(out_[i].p, p) <= tol_)
                return;
        out_.push_back(Hit{p, ta, tb});
    }

    size_t first() const { return first_; }
    size_t count() const { return out_.size() - first_; }

private:
    const Element& a_;
    const Element& b_;
    double tol_;
    std::vector<Hit>& out_;
    size_t first_;
};

// Local parameter of a point on an arc element: true when the point's angle
// lies within the sweep, or within tol (as a distance along the arc) of it.
bool arcParam(const Element& e, V2 p, double tol, double& t);

// Intersections where a Bezier piece takes part (bezier_intersect.cpp).
void intersectBySubdivision(const Element& a, const Element& b, double tol, HitCollector& hits,
                            std::vector<Overlap>& overlaps);

} // namespace hostgeom
