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

// The shared stretches between contacts of a and b sorted along a: from one
// contact to the next, more than minGap away, where lies(t0, t1) says that
// a between those local parameters lies on b; on a whole circle a also from
// the last contact round to the first, cut where a's parameter starts again.
// Each stretch keeps both curves' parameters at its ends; on a whole circle
// b they are unwrapped to run on along the stretch, in b's direction there.
template <typename LiesOn>
void stretchesBetween(const Element& a, const Element& b, const std::vector<Hit>& contacts, double minGap,
                      LiesOn lies, std::vector<Overlap>& out)
{
    auto push = [&](double ta0, double ta1, double tb0, double tb1) {
        if (b.full) {
            const double tm = 0.5 * (ta0 + ta1);
            const bool forward = dot(derivAt(a, tm), derivAt(b, project(b, pointAt(a, tm)).t)) >= 0.0;
            if (forward && tb1 <= tb0)
                tb1 += 1.0;
            else if (!forward && tb1 >= tb0)
                tb1 -= 1.0;
        }
        out.push_back(Overlap{ta0, ta1, tb0, tb1});
    };
    for (size_t i = 0; i + 1 < contacts.size(); ++i) {
        const Hit& x = contacts[i];
        const Hit& y = contacts[i + 1];
        if (dist(x.p, y.p) > minGap && lies(x.ta, y.ta))
            push(x.ta, y.ta, x.tb, y.tb);
    }
    if (a.full && contacts.size() >= 2) {
        const Hit& last = contacts.back();
        const Hit& first = contacts.front();
        if (dist(last.p, first.p) > minGap && lies(last.ta, first.ta + 1.0)) {
            const double seam = project(b, a.a).t; // b's parameter where a starts again
            push(last.ta, 1.0, last.tb, seam);
            push(0.0, first.ta, seam, first.tb);
        }
    }
}

// Local parameter of a point on an arc element: true when the point's angle
// lies within the sweep, or within tol (as a distance along the arc) of it.
bool arcParam(const Element& e, V2 p, double tol, double& t);

// Intersections where a Bezier piece takes part (bezier_intersect.cpp).
void intersectBySubdivision(const Element& a, const Element& b, double tol, HitCollector& hits,
                            std::vector<Overlap>& overlaps);

} // namespace hostgeom
