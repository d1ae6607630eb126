// CNeighbourGrid: building the nested grids. The search itself is in the
// header, where the caller's test inlines into it. See neighbour_grid.h.
#include "engine/neighbour_grid.h"

#include <algorithm>
#include <limits>

namespace {

// Cells of one grid at most per point (and a few more for tiny grids), so
// that an extent much larger than the points' spread cannot ask for more
// cells than memory holds: the cells then grow instead.
constexpr double kCellsPerPoint = 2.0;
constexpr double kSpareCells = 16.0;

} // namespace

CNeighbourGrid::CNeighbourGrid(const std::vector<AcGePoint2d>& points, const std::vector<std::uint32_t>& tags,
                               double cellFloor)
{
    const std::size_t count = std::min(points.size(), tags.size());
    const double floor = cellFloor > 0.0 ? cellFloor : std::numeric_limits<double>::min();
    // The top grid is sorted straight from the points into the entries:
    // its extent first, then each point's cell, then the points by cell.
    Extent extent;
    std::size_t finite = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const AcGePoint2d& p = points[i];
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            extent.Add(p.x, p.y);
            ++finite;
        }
    }
    // Positions are 32-bit; a group beyond that is left unindexed (and its
    // caller takes the ring walk instead).
    if (finite == 0 || finite >= std::numeric_limits<std::uint32_t>::max())
        return;
    const Plan plan = AddGrid(extent, finite, floor);
    const Node& g = nodes_.back();
    std::vector<std::uint32_t> cellOf(count, kLeftOut);
    std::vector<std::uint32_t> start(plan.cells + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const AcGePoint2d& p = points[i];
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            cellOf[i] = CellIn(g, p.x, p.y);
            ++start[cellOf[i] + 1];
        }
    }
    for (std::size_t c = 0; c < plan.cells; ++c)
        start[c + 1] += start[c];
    entries_.resize(finite);
    for (std::size_t c = 0; c <= plan.cells; ++c)
        cellStart_[g.cellBase + c] = start[c];
    for (std::size_t i = 0; i < count; ++i)
        if (cellOf[i] != kLeftOut)
            entries_[start[cellOf[i]]++] = Entry{points[i].x, points[i].y, tags[i]};
    NestCrowdedCells(0, plan, 0, floor);
}

void CNeighbourGrid::Extent::Add(double x, double y)
{
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

CNeighbourGrid::Plan CNeighbourGrid::AddGrid(const Extent& extent, std::size_t points, double cellFloor)
{
    // Halved before the difference, which may overflow at full range.
    const double width = (extent.maxX * 0.5 - extent.minX * 0.5) * 2.0;
    const double height = (extent.maxY * 0.5 - extent.minY * 0.5) * 2.0;
    const double n = static_cast<double>(points);
    const double maxCells = n * kCellsPerPoint + kSpareCells;
    // About one point per cell where the points spread over the area, never
    // below the floor, and no more cells than maxCells along either side.
    double side = std::max({std::sqrt(width) * std::sqrt(height / n), cellFloor, width / maxCells,
                            height / maxCells});
    double nx = 1.0;
    double ny = 1.0;
    if (std::isfinite(width) && std::isfinite(height) && std::isfinite(side)) {
        nx = std::floor(width / side) + 1.0;
        ny = std::floor(height / side) + 1.0;
        while (nx * ny > maxCells) {
            side *= std::sqrt(nx * ny / maxCells) * 1.01;
            nx = std::floor(width / side) + 1.0;
            ny = std::floor(height / side) + 1.0;
        }
    } else {
        // An extent beyond the range of doubles: one cell.
        side = std::numeric_limits<double>::infinity();
    }

    Node g;
    g.x0 = extent.minX;
    g.y0 = extent.minY;
    g.invSide = 1.0 / side;
    g.nx = static_cast<std::int64_t>(nx);
    g.ny = static_cast<std::int64_t>(ny);
    g.cellBase = cellStart_.size();
    g.columnBase = columnHasGrid_.size();
    const std::size_t cells = static_cast<std::size_t>(g.nx * g.ny);
    nodes_.push_back(g);
    cellStart_.resize(g.cellBase + cells + 1, 0);
    columnHasGrid_.resize(g.columnBase + static_cast<std::size_t>(g.nx), 0);
    return Plan{side, cells};
}

void CNeighbourGrid::Build(std::size_t begin, std::size_t end, int depth, double cellFloor)
{
    Extent extent;
    for (std::size_t j = begin; j < end; ++j)
        extent.Add(entries_[j].x, entries_[j].y);
    const Plan plan = AddGrid(extent, end - begin, cellFloor);
    const std::size_t node = nodes_.size() - 1;
    const Node& g = nodes_.back();

    // A counting sort of the stretch by cell, column by column.
    std::vector<std::uint32_t> cellOf(end - begin);
    std::vector<std::uint32_t> start(plan.cells + 1, 0);
    for (std::size_t j = begin; j < end; ++j) {
        const std::uint32_t c = CellIn(g, entries_[j].x, entries_[j].y);
        cellOf[j - begin] = c;
        ++start[c + 1];
    }
    for (std::size_t c = 0; c < plan.cells; ++c)
        start[c + 1] += start[c];
    std::vector<Entry> sorted(end - begin);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t j = begin; j < end; ++j)
        sorted[next[cellOf[j - begin]]++] = entries_[j];
    std::copy(sorted.begin(), sorted.end(), entries_.begin() + static_cast<std::ptrdiff_t>(begin));
    for (std::size_t c = 0; c <= plan.cells; ++c)
        cellStart_[g.cellBase + c] = static_cast<std::uint32_t>(begin + start[c]);
    NestCrowdedCells(node, plan, depth, cellFloor);
}

void CNeighbourGrid::NestCrowdedCells(std::size_t node, const Plan& plan, int depth, double cellFloor)
{
    // Crowded cells get a grid of their own where a finer one can exist: the
    // cells are still wider than twice the floor, and the points of the cell
    // do not all coincide.
    if (depth + 1 >= kMaxDepth || !(plan.side > 2.0 * cellFloor))
        return;
    const Node g = nodes_[node];
    const std::size_t first = cellStart_[g.cellBase];
    const double n = static_cast<double>(cellStart_[g.cellBase + plan.cells] - first);
    const double share = std::max(static_cast<double>(kCrowded), 8.0 * n / static_cast<double>(plan.cells));
    for (std::size_t c = 0; c < plan.cells; ++c) {
        const std::size_t b = cellStart_[g.cellBase + c];
        const std::size_t e = cellStart_[g.cellBase + c + 1];
        if (static_cast<double>(e - b) <= share)
            continue;
        const bool coincide = std::all_of(entries_.begin() + static_cast<std::ptrdiff_t>(b),
                                          entries_.begin() + static_cast<std::ptrdiff_t>(e), [&](const Entry& p) {
                                              return p.x == entries_[b].x && p.y == entries_[b].y;
                                          });
        if (coincide)
            continue;
        // Cells of no inner grid need no entry: the search reads inner_
        // only in a column that has one.
        if (inner_.size() < cellStart_.size())
            inner_.resize(cellStart_.size(), 0);
        inner_[g.cellBase + c] = static_cast<std::uint32_t>(nodes_.size());
        columnHasGrid_[g.columnBase + c / static_cast<std::size_t>(g.ny)] = 1;
        Build(b, e, depth + 1, cellFloor);
    }
}

void CNeighbourGrid::Search(std::size_t node, const AcGePoint2d& q, double reach, std::uint32_t query,
                            std::vector<Stretch>& out) const
{
    const Node& g = nodes_[node];
    // A margin of a millionth of a cell for the rounding of the cell
    // numbers themselves (a build whose intermediate values carry extra
    // precision may round a border differently in the two places).
    const double slack = 1e-6;
    const std::int64_t c0 = Clamp((q.x - reach - g.x0) * g.invSide - slack, g.nx);
    const std::int64_t c1 = Clamp((q.x + reach - g.x0) * g.invSide + slack, g.nx);
    const std::int64_t r0 = Clamp((q.y - reach - g.y0) * g.invSide - slack, g.ny);
    const std::int64_t r1 = Clamp((q.y + reach - g.y0) * g.invSide + slack, g.ny);
    for (std::int64_t cx = c0; cx <= c1; ++cx) {
        const std::size_t column = g.cellBase + static_cast<std::size_t>(cx * g.ny);
        if (!columnHasGrid_[g.columnBase + static_cast<std::size_t>(cx)]) {
            // The rows of the column are one stretch of entries.
            const std::uint32_t begin = cellStart_[column + static_cast<std::size_t>(r0)];
            const std::uint32_t end = cellStart_[column + static_cast<std::size_t>(r1) + 1];
            if (begin < end)
                out.push_back(Stretch{begin, end, query});
            continue;
        }
        for (std::int64_t cy = r0; cy <= r1; ++cy) {
            const std::size_t cell = column + static_cast<std::size_t>(cy);
            if (inner_[cell] != 0) {
                Search(inner_[cell], q, reach, query, out);
                continue;
            }
            if (cellStart_[cell] < cellStart_[cell + 1])
                out.push_back(Stretch{cellStart_[cell], cellStart_[cell + 1], query});
        }
    }
}

void CNeighbourGrid::PrefetchStretches(const std::vector<Stretch>& stretches) const
{
#if defined(__GNUC__)
    for (const Stretch& s : stretches)
        __builtin_prefetch(&entries_[s.begin]);
#else
    (void)stretches;
#endif
}
