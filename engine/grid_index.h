// CDividedIndex: a uniform grid over the 2D sample points of one coplanar
// group, answering "which indexed points lie within r of this point".
//
// The grid covers the points' bounding box with Divisions x Divisions cells
// (Divisions = floor(sqrt(PointCount)), about one point per cell), filled by a
// counting sort into two flat arrays. A query searches its own cell and square
// rings of cells around it; every candidate is tested by its true distance.
// A hit list holds every indexed point within r at least once and may hold a
// point several times (rings near the grid's edges wrap onto other cells); the
// caller removes the repeats.
//
// Contract: the index does not own the points; it keeps one copy of them in
// cell order (CellPoints) so that a query reads each cell's points from one
// contiguous stretch of memory instead of jumping through the caller's vector. The constructor
// translates the caller's vector in place by minus Origin; the caller keeps it
// alive and unchanged until the index is destroyed. QueryPoints must be
// translated the same way (TranslatePoints with Origin) before QueryAll.
// Coordinates and radii are expected to be finite. Engine thread only.
// Failures are reported by notices and end the failing operation normally.
// Not here: the search for a group's neighbours when only the set of points
// within the radius matters (neighbour_grid.h); it uses WithinRadius below.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/ge.h"

// Point indexes found by one query: positions in the indexed vector.
using HitList = std::vector<std::int64_t>;
// One hit list per query point, in query-point order.
using HitLists = std::vector<HitList>;

// Moves every point by minus origin, in place. Returns ResultOk.
int TranslatePoints(std::vector<AcGePoint2d>* points, const AcGePoint2d& origin);

// r >= the Euclidean distance whose square is d2, exactly as
// r >= sqrt(d2) decides it (a point at exactly r is a hit; a radius that is
// not a number finds nothing): the test of every candidate of a query.
// Squares far enough from r * r settle it without the square root, whose
// latency dominates a query otherwise; the margin of 1e-12 is far above the
// rounding of r * r and of sqrt.
inline bool WithinRadius(double d2, double r)
{
    if (r > 0.0) {
        const double rr = r * r;
        if (d2 > rr * (1.0 + 1e-12))
            return false;
        if (d2 < rr * (1.0 - 1e-12))
            return true;
    }
    return r >= std::sqrt(d2);
}

class CDividedIndex {
public:
    // Builds the index over *points (translated in place).
    explicit CDividedIndex(std::vector<AcGePoint2d>* points);
    ~CDividedIndex() = default;
    // The Origin that the constructor gives an index over these points
    // (the corner of their bounding box), without building one.
    static AcGePoint2d OriginOf(const std::vector<AcGePoint2d>& points);
    CDividedIndex(const CDividedIndex&) = delete;
    CDividedIndex& operator=(const CDividedIndex&) = delete;

    // Cell number Divisions * ix + iy of a translated point; negative for a
    // point whose coordinates are not finite.
    std::int64_t CellOf(const AcGePoint2d& point) const;
    // The counting sort; ResultNotCurve when there are no points.
    int SortIntoCells();
    // Empties hits, appends the points of cell c within r of query point i.
    std::int64_t QueryCell(std::int64_t c, std::int64_t i, double r, HitList& hits) const;
    // Appends the hits of the cells of ring k (k >= 1) around cell c.
    int QueryRing(std::int64_t k, std::int64_t c, std::int64_t i, HitList& hits, double r) const;
    // Empties hits and fills it with the hits of query point i.
    std::int64_t QueryPoint(std::int64_t i, double r, HitList& hits) const;
    // One hit list per point of *QueryPoints, in order. The lists of results
    // are refilled in place (their storage is reused from call to call).
    int QueryAll(HitLists& results, double r) const;

    std::int64_t Divisions = 0;
    std::int64_t CellCount = 0;
    std::int64_t PointCount = 0;
    std::vector<AcGePoint2d>* Points = nullptr;
    const std::vector<AcGePoint2d>* QueryPoints = nullptr;
    std::vector<std::int64_t> CellStart;
    std::vector<std::int64_t> PointOrder;
    // Points[PointOrder[j]] for every j: the indexed points in cell order.
    std::vector<AcGePoint2d> CellPoints;
    // k * DividedIndexX / Divisions and k * DividedIndexY / Divisions for k
    // from 0 to Divisions: the borders between columns and between rows.
    std::vector<double> ColumnBorders;
    std::vector<double> RowBorders;
    std::int64_t DividedIndexX = 0;
    std::int64_t DividedIndexY = 0;
    AcGePoint2d Origin;
    double CellSize = 0.0;

private:
    // Cells searched together: a ring of radius 1 is one batch.
    static constexpr std::size_t kCellBatch = 8;
    // Appends, cell after cell, the points within r of q of the count (at
    // most kCellBatch) cells. SearchCellSlowly does the same for one cell out
    // of range (a notice) or an index whose sort stopped early (read through
    // PointOrder).
    void SearchCells(const std::int64_t* cells, std::size_t count, const AcGePoint2d& q, double r,
                     HitList& hits) const;
    void SearchCellSlowly(std::int64_t c, const AcGePoint2d& q, double r, HitList& hits) const;
    // The own cell c (column ix, row iy) and rings 1 to `rings` around it in
    // one sweep, when the radius is positive and the block of those cells
    // lies inside the grid (ring 1 may also wrap at an edge) in a complete
    // index; false (hits untouched) otherwise. FixedRings, when not 0, is
    // `rings` known at compile time.
    template <std::int64_t FixedRings>
    bool SearchBlock(std::int64_t c, std::int64_t ix, std::int64_t iy, std::int64_t rings, const AcGePoint2d& q,
                     double r, HitList& hits) const;
    // The widest block searched in one sweep, in rings; and the bit at which
    // a hit's place in the walk starts in the sweep's sort keys (positions
    // in CellPoints stay below it).
    static constexpr std::int64_t kMaxBlockRings = 5;
    static constexpr int kPlaceShift = 40;
    // The column and row of CellOf; false for a point that is not finite.
    bool ColumnAndRow(const AcGePoint2d& point, std::int64_t& ix, std::int64_t& iy) const;
};
