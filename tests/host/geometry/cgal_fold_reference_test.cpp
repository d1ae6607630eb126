// The table of folds (fold_cases.h) against CGAL's exact arithmetic: the
// two curves' pieces are put into one arrangement of segments and circular
// arcs, each edge labelled with the pieces it lies on, and a vertex that
// lies on both curves is a meeting point when one curve passes it otherwise
// than the other (two passes that run on together on both sides use the
// same two edges; one that turns back there uses one edge twice), or when a
// curve ends there (a shared stretch ends with it too). This finds the
// meeting points without joining stretches at all; the table's points and
// the kernel's must both be exactly these.
//
// CGAL (GPL) is a native test dependency only; its arrangement code is slow
// to compile and stays in this translation unit.
#include <gtest/gtest.h>

#include <CGAL/Arr_circle_segment_traits_2.h>
#include <CGAL/Arr_consolidated_curve_data_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <algorithm>
#include <string>

#include "fold_cases.h"

using namespace geomtest;

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Segments = CGAL::Arr_circle_segment_traits_2<Kernel>;
// Each edge carries the labels of the pieces it lies on: curve * kPieces + piece.
using Traits = CGAL::Arr_consolidated_curve_data_traits_2<Segments, int>;
using Arrangement = CGAL::Arrangement_2<Traits>;
constexpr int kPieces = 1000;

Segments::Point_2 exactPoint(double x, double y)
{
    return Segments::Point_2(Segments::CoordNT(Kernel::FT(x)), Segments::CoordNT(Kernel::FT(y)));
}

Segments::Curve_2 exactPiece(const Piece& p, bool wholeCircle)
{
    if (!p.arc)
        return Segments::Curve_2(Kernel::Segment_2(Kernel::Point_2(p.x0, p.y0), Kernel::Point_2(p.x1, p.y1)));
    const Kernel::FT r(p.r);
    const Kernel::Circle_2 c(Kernel::Point_2(p.cx, p.cy), r * r, p.ccw ? CGAL::COUNTERCLOCKWISE : CGAL::CLOCKWISE);
    if (wholeCircle)
        return Segments::Curve_2(c);
    return Segments::Curve_2(c, exactPoint(p.x0, p.y0), exactPoint(p.x1, p.y1));
}

// The edges by which a curve comes to a vertex and leaves it, in order of
// address: one edge at the curve's end, two where it passes or turns.
using Pass = std::vector<const void*>;

// The passes of one curve through the vertex: each piece that runs through
// it, each joint of two pieces at it, and an end of an open curve at it.
std::vector<Pass> passesOf(Arrangement::Vertex_const_handle v, int curve, const Geometry& g)
{
    const Segments traits;
    std::vector<Pass> edges(g.pieces.size()); // each piece's edges at the vertex
    auto around = v->incident_halfedges();
    const auto first = around;
    do {
        const void* edge = std::min<const void*>(&*around, &*around->twin());
        for (int label : around->curve().data())
            if (label / kPieces == curve)
                edges[static_cast<size_t>(label % kPieces)].push_back(edge);
    } while (++around != first);

    auto at = [&](double x, double y) { return traits.equal_2_object()(v->point(), exactPoint(x, y)); };
    const size_t n = g.pieces.size();
    std::vector<Pass> passes;
    for (size_t k = 0; k < n; ++k) {
        if (edges[k].empty())
            continue;
        std::sort(edges[k].begin(), edges[k].end());
        const Piece& p = g.pieces[k];
        const bool atStart = !g.circle && at(p.x0, p.y0), atEnd = !g.circle && at(p.x1, p.y1);
        if (!atStart && !atEnd) {
            passes.push_back(edges[k]); // through the piece
            continue;
        }
        if (atEnd) {
            Pass joint = edges[k];
            if (k + 1 < n || g.closed)
                joint.insert(joint.end(), edges[(k + 1) % n].begin(), edges[(k + 1) % n].end());
            std::sort(joint.begin(), joint.end());
            passes.push_back(joint);
        }
        if (atStart && k == 0 && !g.closed)
            passes.push_back(edges[k]); // the start of an open curve
    }
    return passes;
}

std::vector<AcGePoint3d> exactMeetings(const Geometry& a, const Geometry& b)
{
    std::vector<Traits::Curve_2> curves;
    for (int c = 0; c < 2; ++c) {
        const Geometry& g = c == 0 ? a : b;
        for (size_t k = 0; k < g.pieces.size(); ++k)
            curves.emplace_back(exactPiece(g.pieces[k], g.circle), c * kPieces + static_cast<int>(k));
    }
    Arrangement arr;
    CGAL::insert(arr, curves.begin(), curves.end());
    AcGePoint3dArray out;
    for (auto v = arr.vertices_begin(); v != arr.vertices_end(); ++v) {
        if (v->is_isolated())
            continue;
        const std::vector<Pass> pa = passesOf(v, 0, a), pb = passesOf(v, 1, b);
        bool meet = false;
        for (const Pass& x : pa)
            for (const Pass& y : pb)
                meet = meet || x != y || x.size() == 1 || y.size() == 1;
        if (meet)
            out.append(AcGePoint3d(CGAL::to_double(v->point().x()), CGAL::to_double(v->point().y()), 0.0));
    }
    return sorted(out);
}

void expectSame(const std::vector<AcGePoint3d>& got, const std::vector<AcGePoint3d>& exact, double tol,
                const std::string& what)
{
    ASSERT_EQ(got.size(), exact.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_LE(got[i].distanceTo(exact[i]), tol) << what << ": (" << got[i].x << ", " << got[i].y
                                                    << ") where CGAL has (" << exact[i].x << ", " << exact[i].y << ")";
}

TEST(CgalFoldReference, TheTableAndTheKernelMeetWhereCgalDoes)
{
    for (const Fold& f : foldTable()) {
        SCOPED_TRACE(f.name);
        const std::vector<AcGePoint3d> exact = exactMeetings(f.base, f.fold);
        AcGePoint3dArray table;
        for (const auto& [x, y] : f.meets)
            table.append(AcGePoint3d(x, y, 0.0));
        expectSame(sorted(table), exact, 0.0, std::string(f.name) + ", the table");
        for (Make bm : makesOf(f.base)) {
            const CurvePtr base = make(bm, f.base);
            for (Make fm : makesOf(f.fold)) {
                AcGePoint3dArray pts;
                ASSERT_EQ(base->intersectWith(make(fm, f.fold).get(), AcDb::kOnBothOperands, pts), Acad::eOk);
                expectSame(sorted(pts), exact, 1e-9,
                           std::string(f.name) + ": " + nameOf(fm) + " over a " + nameOf(bm));
            }
        }
    }
}

} // namespace
