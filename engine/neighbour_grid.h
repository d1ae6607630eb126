// CNeighbourGrid: the neighbour search of one coplanar group, over the same
// translated sample points as the group's CDividedIndex, for queries that
// need only the set of points within a radius, not the ring walk's list.
//
// Square cells, whatever the shape of the points' extent: a cell's side is
// the larger of the side that gives about one point per cell and half the
// typical query radius, so a strip gets long rows of small cells instead of
// cells a thousand times wider than high. A cell that holds far more than its
// share (a drawing of a dense cluster and a stray curve far away) gets a grid
// of its own over its points, and so on a few levels down; coincident points
// stay in one cell. A query visits only the cells that its radius reaches,
// so its cost follows the number of points near it.
//
// Contract: the grid copies the points it is given, with a 32-bit tag each
// (the caller's owner of the point). Points that are not finite are left
// out: no finite query point lies within any radius of them. The stretches
// of AppendStretches hold every indexed point that may lie within r of q,
// each once, and among them every point p for which WithinRadius(|p - q|^2,
// r) holds with the differences taken as p.x - q.x and p.y - q.y; the caller
// makes that test itself. The radius must be positive (infinite reaches everything).
// Engine thread only; nothing changes after construction.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/ge.h"

class CNeighbourGrid {
public:
    struct Entry {
        double x;
        double y;
        std::uint32_t tag;
    };

    // Builds over the points, tags[i] belonging to points[i]. cellFloor (> 0)
    // is the smallest cell side worth making: about half the usual radius.
    CNeighbourGrid(const std::vector<AcGePoint2d>& points, const std::vector<std::uint32_t>& tags,
                   double cellFloor);

    // A run of entries to test against query point `query`.
    struct Stretch {
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t query;
    };

    // Appends the stretches of entries that hold every point that may lie
    // within r of q, each entry at most once, tagged with `query`. Gathering
    // the stretches of several query points before reading any of them lets
    // their loads overlap (see PrefetchStretches).
    void AppendStretches(const AcGePoint2d& q, double r, std::uint32_t query, std::vector<Stretch>& out) const
    {
        if (!nodes_.empty())
            Search(0, q, Reach(q, r), query, out);
    }
    // The top grid's cell that holds q (or the nearest one): its cells are
    // numbered column by column, as their entries lie in memory, so queries
    // made in the order of their cells read the entries nearly in turn.
    std::uint32_t CellOf(const AcGePoint2d& q) const
    {
        if (nodes_.empty())
            return 0;
        return CellIn(nodes_[0], q.x, q.y);
    }
    // Starts loading the first entries of each stretch.
    void PrefetchStretches(const std::vector<Stretch>& stretches) const;
    const Entry* Entries() const { return entries_.data(); }

    // The number of grids (the top one and those inside overfull cells).
    std::size_t GridCount() const { return nodes_.size(); }

private:
    // One grid: cells of side 1 / invSide from (x0, y0), nx columns of ny
    // rows, cell (cx, cy) numbered cellBase + cx * ny + cy.
    struct Node {
        double x0 = 0.0;
        double y0 = 0.0;
        double invSide = 0.0;
        std::int64_t nx = 1;
        std::int64_t ny = 1;
        std::size_t cellBase = 0;
        std::size_t columnBase = 0;
    };
    // Grids nest at most this deep; below, a crowded cell is read whole.
    static constexpr int kMaxDepth = 6;
    // A cell with more points than this may get a grid of its own.
    static constexpr std::size_t kCrowded = 48;

    // The bounding box of some points.
    struct Extent {
        double minX = std::numeric_limits<double>::infinity();
        double maxX = -std::numeric_limits<double>::infinity();
        double minY = std::numeric_limits<double>::infinity();
        double maxY = -std::numeric_limits<double>::infinity();
        void Add(double x, double y);
    };
    // A grid just added: its cell side and its number of cells.
    struct Plan {
        double side;
        std::size_t cells;
    };
    // The cell of a left-out point while the top grid is sorted.
    static constexpr std::uint32_t kLeftOut = std::numeric_limits<std::uint32_t>::max();

    // Adds the grid over points lying in extent (its node, cells and columns).
    Plan AddGrid(const Extent& extent, std::size_t points, double cellFloor);
    // Grids the entries from begin to end (already in place) and nests
    // their crowded cells.
    void Build(std::size_t begin, std::size_t end, int depth, double cellFloor);
    // Gives each crowded cell of the grid of node its own grid.
    void NestCrowdedCells(std::size_t node, const Plan& plan, int depth, double cellFloor);
    // The cell of (x, y) in grid g.
    static std::uint32_t CellIn(const Node& g, double x, double y)
    {
        return static_cast<std::uint32_t>(Clamp((x - g.x0) * g.invSide, g.nx) * g.ny +
                                          Clamp((y - g.y0) * g.invSide, g.ny));
    }

    // The distance from q beyond which no point can pass WithinRadius with r,
    // widened by a margin far above the rounding of the differences.
    static double Reach(const AcGePoint2d& q, double r)
    {
        return r * (1.0 + 1e-9) + 1e-9 * (std::fabs(q.x) + std::fabs(q.y)) + 1e-150;
    }
    // The column (or row) of t = (coordinate - x0) * invSide among n: monotone
    // in t, held to 0..n - 1, and defined for every t.
    static std::int64_t Clamp(double t, std::int64_t n)
    {
        if (!(t > 0.0))
            return 0;
        if (t >= static_cast<double>(n - 1))
            return n - 1;
        return static_cast<std::int64_t>(t);
    }

    void Search(std::size_t node, const AcGePoint2d& q, double reach, std::uint32_t query,
                std::vector<Stretch>& out) const;

    std::vector<Entry> entries_;
    std::vector<Node> nodes_;
    // Per grid, nx * ny + 1 entries from its cellBase: where each cell's
    // points begin in entries_, the last one where the grid's end.
    std::vector<std::uint32_t> cellStart_;
    // Per cell: the grid made over its points, or 0 (the top grid is no
    // cell's); only as long as the last cell of a grid that has one.
    std::vector<std::uint32_t> inner_;
    // Per column of each grid: whether any of its cells has a grid of its own.
    std::vector<std::uint8_t> columnHasGrid_;
};
