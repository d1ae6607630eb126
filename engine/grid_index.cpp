// CDividedIndex: construction, the counting sort into cells, and the cell,
// ring and point queries. See grid_index.h for the contract.
//
// Not here: what the hits mean (group_breaking.cpp maps them to curves).
#include "engine/grid_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/result_codes.h"
#include "shell/notice.h"

namespace {

// Bounds that keep every integer conversion of the index defined. Real
// drawings stay far inside them; beyond them the grid simply gets coarse.
constexpr double kMaxExtent = 4.0e18;
constexpr double kMinColumn = -2147483648.0;

// Width of the indexed area along one axis: the ceiling of the extent, and 1
// when that is 0 (all points share the coordinate) or not a number.
std::int64_t ExtentCells(double extent)
{
    const double c = std::ceil(extent);
    if (!(c >= 1.0))
        return 1;
    return static_cast<std::int64_t>(std::min(c, kMaxExtent));
}

// std::ceil without the library call (x86-64's baseline has no rounding
// instruction, and the cell of every point and query goes through this).
// Exact: a double beyond 2^52 is an integer already.
inline double Ceil(double q)
{
    if (!(std::fabs(q) < 4503599627370496.0))
        return q;
    const double t = static_cast<double>(static_cast<std::int64_t>(q));
    return t < q ? t + 1.0 : t;
}

// The integer part (or ceiling) of n * coordinate / extent, held at n - 1
// from above (and at kMinColumn from below) before it is converted, so that a
// quotient beyond the range of 64-bit integers (coordinates of 1e38 and more
// against a small extent) converts to a defined column; the caller has
// checked that the quotient is finite.
std::int64_t ToColumn(double q, std::int64_t n)
{
    const double last = static_cast<double>(n - 1);
    if (q >= last)
        return n - 1;
    return static_cast<std::int64_t>(std::max(q, kMinColumn));
}

// Column (or row) shown by the cell diagnostic: the quotient truncated, held
// at n - 1; a quotient that is not a number is shown as the stream spells it.
std::wstring DiagnosticColumn(double q, std::int64_t n)
{
    std::wostringstream out;
    if (!std::isfinite(q)) {
        out << q;
    } else {
        out << ToColumn(std::trunc(q), n);
    }
    return out.str();
}

} // namespace

int TranslatePoints(std::vector<AcGePoint2d>* points, const AcGePoint2d& origin)
{
    // The pure translation of the host's alignment transform with unchanged
    // axes. Indexed points, the extent corner and query points all go through
    // this one subtraction, so a query point that was indexed lands exactly
    // on its indexed copy.
    for (AcGePoint2d& p : *points) {
        p.x -= origin.x;
        p.y -= origin.y;
    }
    return ResultOk;
}

namespace {

// The corners of the points' bounding box, (0, 0) for no points.
void BoundingBox(const std::vector<AcGePoint2d>& points, AcGePoint2d& low, AcGePoint2d& high)
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const AcGePoint2d& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (points.empty()) {
        // Nothing reads these for an empty index; keep them harmless.
        minX = minY = maxX = maxY = 0.0;
    }
    low = AcGePoint2d(minX, minY);
    high = AcGePoint2d(maxX, maxY);
}

} // namespace

AcGePoint2d CDividedIndex::OriginOf(const std::vector<AcGePoint2d>& points)
{
    AcGePoint2d low, high;
    BoundingBox(points, low, high);
    return low;
}

CDividedIndex::CDividedIndex(std::vector<AcGePoint2d>* points) : Points(points)
{
    try {
        AcGePoint2d high;
        BoundingBox(*Points, Origin, high);
        std::vector<AcGePoint2d> corner{high};
        TranslatePoints(&corner, Origin);
        DividedIndexX = ExtentCells(corner[0].x);
        DividedIndexY = ExtentCells(corner[0].y);

        PointCount = static_cast<std::int64_t>(Points->size());
        TranslatePoints(Points, Origin);
        SortIntoCells();
    } catch (...) {
        ShowNotice(L"Error #PO01");
    }
}

bool CDividedIndex::ColumnAndRow(const AcGePoint2d& point, std::int64_t& ix, std::int64_t& iy) const
{
    const std::int64_t n = Divisions;
    const double n_d = static_cast<double>(n);
    const double qx = Ceil(n_d * point.x / static_cast<double>(DividedIndexX));
    const double qy = Ceil(n_d * point.y / static_cast<double>(DividedIndexY));
    if (!std::isfinite(qx) || !std::isfinite(qy))
        return false;
    // Held at n - 1 from above only: a point left of or below the area gets a
    // negative column or row, as the ring walk expects.
    ix = ToColumn(qx, n);
    iy = ToColumn(qy, n);
    return true;
}

std::int64_t CDividedIndex::CellOf(const AcGePoint2d& point) const
{
    std::int64_t ix = 0;
    std::int64_t iy = 0;
    return ColumnAndRow(point, ix, iy) ? Divisions * ix + iy : -1;
}

int CDividedIndex::SortIntoCells()
{
    if (PointCount < 1)
        return ResultNotCurve;
    CellStart.clear();
    PointOrder.clear();
    CellPoints.clear();
    try {
        const std::int64_t n = static_cast<std::int64_t>(std::sqrt(static_cast<double>(PointCount)));
        Divisions = n;
        CellCount = n * n;
        CellSize = static_cast<double>(std::min(DividedIndexX, DividedIndexY)) / static_cast<double>(n);

        ColumnBorders.resize(static_cast<std::size_t>(n) + 1);
        RowBorders.resize(static_cast<std::size_t>(n) + 1);
        for (std::size_t k = 0; k < ColumnBorders.size(); ++k) {
            ColumnBorders[k] = static_cast<double>(k) * static_cast<double>(DividedIndexX) / static_cast<double>(n);
            RowBorders[k] = static_cast<double>(k) * static_cast<double>(DividedIndexY) / static_cast<double>(n);
        }
        CellStart.assign(static_cast<std::size_t>(CellCount) + 1, 0);
        std::vector<std::int64_t> count(static_cast<std::size_t>(CellCount), 0);
        const std::vector<AcGePoint2d>& pts = *Points;
        // The cell of each point, worked out once for both passes.
        std::vector<std::int64_t> cells(static_cast<std::size_t>(PointCount));

        for (std::int64_t i = 0; i < PointCount; ++i) {
            const AcGePoint2d& p = pts[static_cast<std::size_t>(i)];
            const std::int64_t c = CellOf(p);
            cells[static_cast<std::size_t>(i)] = c;
            if (c < 0) {
                // Only a coordinate that is not a number lands here. The point
                // is left uncounted: the count check below then reports it, and
                // the second pass stops at it through its range test.
                const double n_d = static_cast<double>(n);
                std::wostringstream text;
                text << L"c = " << c << L"x = " << p.x << L"y = " << p.y << L"\nix = "
                     << DiagnosticColumn(n_d * p.x / static_cast<double>(DividedIndexX), n) << L"iy = "
                     << DiagnosticColumn(n_d * p.y / static_cast<double>(DividedIndexY), n)
                     << L"\nDividedIndexX = " << DividedIndexX << L"DividedIndexY = " << DividedIndexY;
                ShowNotice(text.str());
                continue;
            }
            ++count.at(static_cast<std::size_t>(c));
        }
        for (std::int64_t k = 0; k < CellCount; ++k)
            CellStart[static_cast<std::size_t>(k) + 1] =
                CellStart[static_cast<std::size_t>(k)] + count[static_cast<std::size_t>(k)];
        if (CellStart[static_cast<std::size_t>(CellCount)] != PointCount)
            ShowNotice(L"Error #PO1");

        std::fill(count.begin(), count.end(), 0);
        PointOrder.assign(static_cast<std::size_t>(PointCount), 0);
        for (std::int64_t i = 0; i < PointCount; ++i) {
            const std::int64_t c = cells[static_cast<std::size_t>(i)];
            // A negative c converts to a huge index, which at() refuses.
            const std::size_t cell = static_cast<std::size_t>(c);
            const std::int64_t slot = CellStart.at(cell) + count.at(cell);
            PointOrder.at(static_cast<std::size_t>(slot)) = i;
            ++count[cell];
        }
        CellPoints.resize(PointOrder.size());
        for (std::size_t j = 0; j < PointOrder.size(); ++j)
            CellPoints[j] = pts[static_cast<std::size_t>(PointOrder[j])];
    } catch (...) {
        ShowNotice(L"Error #PO03");
    }
    return ResultOk;
}

void CDividedIndex::SearchCells(const std::int64_t* cells, std::size_t count, const AcGePoint2d& q, double r,
                                HitList& hits) const
{
    // This runs for every cell of every query, and its time goes into
    // waiting for memory. So the stretches of all the cells are read first,
    // loads that do not wait on one another, then their points; each point
    // is written to the list and kept by the distance test without a branch.
    // Range tests by hand rather than through exceptions; a cell that fails
    // them (reported) or an index whose sort stopped early goes through
    // SearchCellSlowly, in its place in the walk.
    constexpr std::int64_t kSlow = -1;
    std::array<std::int64_t, kCellBatch> begins;
    std::array<std::int64_t, kCellBatch> ends;
    const std::size_t starts = CellStart.size();
    const std::int64_t placed = static_cast<std::int64_t>(PointOrder.size());
    const bool complete = CellPoints.size() == PointOrder.size();
    std::size_t candidates = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t c = cells[k];
        begins[k] = kSlow;
        if (!complete || c < 0 || static_cast<std::size_t>(c) + 1 >= starts)
            continue;
        const std::int64_t begin = CellStart[static_cast<std::size_t>(c)];
        const std::int64_t end = CellStart[static_cast<std::size_t>(c) + 1];
        if (begin < 0 || end > placed)
            continue;
        begins[k] = begin;
        ends[k] = end;
        candidates += static_cast<std::size_t>(std::max<std::int64_t>(end - begin, 0));
    }
    const std::int64_t* order = PointOrder.data();
    const AcGePoint2d* pts = CellPoints.data();
    // Room for every candidate; hits[0, n) are the hits so far.
    std::size_t n = hits.size();
    hits.resize(n + candidates);
    for (std::size_t k = 0; k < count; ++k) {
        if (begins[k] == kSlow) {
            hits.resize(n);
            SearchCellSlowly(cells[k], q, r, hits);
            n = hits.size();
            hits.resize(n + candidates);
            continue;
        }
        std::int64_t* out = hits.data();
        for (std::int64_t j = begins[k]; j < ends[k]; ++j) {
            const double dx = pts[j].x - q.x;
            const double dy = pts[j].y - q.y;
            out[n] = order[j];
            n += WithinRadius(dx * dx + dy * dy, r) ? 1 : 0;
            --candidates;
        }
    }
    hits.resize(n);
}

void CDividedIndex::SearchCellSlowly(std::int64_t c, const AcGePoint2d& q, double r, HitList& hits) const
{
    const std::size_t starts = CellStart.size();
    if (c < 0 || static_cast<std::size_t>(c) + 1 >= starts) {
        ShowNotice(L"Error #PO04");
        return;
    }
    const std::int64_t begin = CellStart[static_cast<std::size_t>(c)];
    const std::int64_t end = CellStart[static_cast<std::size_t>(c) + 1];
    if (begin < 0 || end > static_cast<std::int64_t>(PointOrder.size())) {
        ShowNotice(L"Error #PO04");
        return;
    }
    // A sort that stopped early: read through PointOrder as far as it was
    // filled (unplaced entries are 0).
    const std::int64_t* order = PointOrder.data();
    const std::size_t count = Points->size();
    for (std::int64_t j = begin; j < end; ++j) {
        const std::int64_t idx = order[j];
        if (idx < 0 || static_cast<std::size_t>(idx) >= count) {
            ShowNotice(L"Error #PO04");
            return;
        }
        const AcGePoint2d& p = (*Points)[static_cast<std::size_t>(idx)];
        const double dx = p.x - q.x;
        const double dy = p.y - q.y;
        if (WithinRadius(dx * dx + dy * dy, r))
            hits.push_back(idx);
    }
}

namespace {

// Place in the ring walk (own cell first, then rings 1, 2, ... each in its
// order) of the position dx columns and dy rows from the own cell.
std::int64_t WalkPlace(std::int64_t dx, std::int64_t dy)
{
    const std::int64_t k = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (k == 0)
        return 0;
    const std::int64_t before = 1 + 4 * k * (k - 1); // the own cell and rings 1 to k - 1
    if (dy == -k || dy == k)                          // rows iy - k and iy + k, column by column
        return before + 2 * (dx + k) + (dy == k ? 1 : 0);
    // The side columns without their corners, the left one first.
    return before + 2 * (2 * k + 1) + (dx == k ? 2 * k - 1 : 0) + (dy + k - 1);
}

} // namespace

template <std::int64_t FixedRings>
bool CDividedIndex::SearchBlock(std::int64_t c, std::int64_t ix, std::int64_t iy, std::int64_t rings,
                                const AcGePoint2d& q, double r, HitList& hits) const
{
    // Most queries of a break search the own cell and a ring or a few, and
    // most of their candidates miss. The cells of one column of the block
    // have consecutive numbers, so their points are one stretch of
    // CellPoints: one tight loop per column instead of a search per cell.
    // The few hits are then put in the walk's order (own cell, each ring's
    // positions in turn, each cell's points as stored), so the list is
    // exactly the one that QueryCell and QueryRing give.
    const std::int64_t n = Divisions;
    const std::int64_t L = FixedRings > 0 ? FixedRings : rings;
    if (!(r > 0.0) || CellPoints.size() != PointOrder.size() || L < 1 || L > kMaxBlockRings ||
        static_cast<std::uint64_t>(CellPoints.size()) >= (std::uint64_t{1} << kPlaceShift))
        return false;
    // Away from the grid's edges every position of the block is the cell it
    // stands for, each once. Ring 1 alone may also wrap at an edge: its nine
    // numbers are still nine cells, searched in the same order.
    const bool interior = ix - L >= 0 && ix + L <= n - 1 && iy - L >= 0 && iy + L <= n - 1;
    if (!interior && !(L == 1 && c - n - 1 >= 0 && c + n + 1 < CellCount))
        return false;

    // The columns and rows of the block (as offsets from q's) that can hold a
    // point within r of q: the own ones, and a neighbouring one unless its
    // near border lies farther than r from q, by a margin far above the
    // rounding of the borders, of the cell numbers and of the distances.
    std::int64_t colLo = -L;
    std::int64_t colHi = L;
    std::int64_t rowLo = -L;
    std::int64_t rowHi = L;
    if (interior) {
        // Borders lie between 0 and the larger extent.
        const double extent = static_cast<double>(std::max(DividedIndexX, DividedIndexY));
        const double reach = r + 1e-9 * (r + std::fabs(q.x) + std::fabs(q.y) + extent);
        const auto border = [](const std::vector<double>& borders, std::int64_t k) {
            return borders[static_cast<std::size_t>(k)];
        };
        // Column k spans (border k - 1, border k]; so does row k.
        while (colLo < 0 && q.x - border(ColumnBorders, ix + colLo) > reach)
            ++colLo;
        while (colHi > 0 && border(ColumnBorders, ix + colHi - 1) - q.x > reach)
            --colHi;
        while (rowLo < 0 && q.y - border(RowBorders, iy + rowLo) > reach)
            ++rowLo;
        while (rowHi > 0 && border(RowBorders, iy + rowHi - 1) - q.y > reach)
            --rowHi;
    }

    // Each column's stretch: its first cell and where its points begin and end.
    struct Stretch {
        std::int64_t firstCell;
        std::int64_t begin;
        std::int64_t end;
    };
    // Value-initialised: the compiler cannot see that the hit loop below
    // reads only the `columns` stretches filled here.
    std::array<Stretch, 2 * kMaxBlockRings + 1> stretches{};
    std::size_t columns = 0;
    std::int64_t candidates = 0;
    for (std::int64_t dx = colLo; dx <= colHi; ++dx) {
        const std::int64_t first = c + n * dx + rowLo;
        const std::int64_t begin = CellStart[static_cast<std::size_t>(first)];
        const std::int64_t end = CellStart[static_cast<std::size_t>(first + (rowHi - rowLo) + 1)];
        stretches[columns++] = Stretch{first, begin, end};
        candidates += end - begin;
    }
    // The hits are gathered on the stack; a block crowded beyond it (points
    // piled up in a few cells) takes the walk instead.
    std::array<std::int64_t, 128> found;
    if (candidates > static_cast<std::int64_t>(found.size()))
        return false;

    // Squares up to `outside` are gathered: every hit is among them, as
    // WithinRadius decides (it refuses every square above). Squares from
    // `inside` on are near enough to r to need its own test; below they are
    // hits. No branch per candidate.
    const double inside = r * r * (1.0 - 1e-12);
    const double outside = r * r * (1.0 + 1e-12);
    const AcGePoint2d* pts = CellPoints.data();
    std::size_t count = 0;
    bool near = false;
    for (std::size_t col = 0; col < columns; ++col) {
        const AcGePoint2d* const end = pts + stretches[col].end;
        for (const AcGePoint2d* p = pts + stretches[col].begin; p != end; ++p) {
            const double dx = p->x - q.x;
            const double dy = p->y - q.y;
            const double d2 = dx * dx + dy * dy;
            const bool gathered = d2 <= outside;
            found[count] = p - pts;
            count += gathered ? 1 : 0;
            near |= gathered & (d2 >= inside);
        }
    }
    if (near) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const AcGePoint2d& p = pts[found[k]];
            const double dx = p.x - q.x;
            const double dy = p.y - q.y;
            found[kept] = found[k];
            kept += WithinRadius(dx * dx + dy * dy, r) ? 1 : 0;
        }
        count = kept;
    }
    if (count > 1) {
        // Keyed by place in the walk (the top bits), then by position in the
        // cell; the stretches are disjoint, so the keys are distinct. Few
        // hits: an insertion sort.
        for (std::size_t k = 0; k < count; ++k) {
            const std::int64_t j = found[k];
            std::size_t col = 0;
            while (j >= stretches[col].end)
                ++col;
            std::int64_t cell = stretches[col].firstCell;
            while (j >= CellStart[static_cast<std::size_t>(cell) + 1])
                ++cell;
            const std::int64_t dx = colLo + static_cast<std::int64_t>(col);
            const std::int64_t dy = rowLo + (cell - stretches[col].firstCell);
            const std::int64_t key = j | (WalkPlace(dx, dy) << kPlaceShift);
            std::size_t m = k;
            for (; m > 0 && found[m - 1] > key; --m)
                found[m] = found[m - 1];
            found[m] = key;
        }
        for (std::size_t k = 0; k < count; ++k)
            found[k] &= (std::int64_t{1} << kPlaceShift) - 1;
    }
    const std::int64_t* order = PointOrder.data();
    hits.clear();
    for (std::size_t k = 0; k < count; ++k)
        hits.push_back(order[found[k]]);
    return true;
}

std::int64_t CDividedIndex::QueryCell(std::int64_t c, std::int64_t i, double r, HitList& hits) const
{
    hits.clear();
    try {
        const AcGePoint2d& q = QueryPoints->at(static_cast<std::size_t>(i));
        SearchCells(&c, 1, q, r, hits);
    } catch (...) {
        ShowNotice(L"Error #PO04");
    }
    return static_cast<std::int64_t>(hits.size());
}

int CDividedIndex::QueryRing(std::int64_t k, std::int64_t c, std::int64_t i, HitList& hits, double r) const
{
    try {
        const AcGePoint2d q = QueryPoints->at(static_cast<std::size_t>(i));
        const std::int64_t n = Divisions;
        // A position is searched when its number is a cell number, whatever
        // its row and column: near the edges the walk wraps onto other cells.
        // The cells are searched in batches, in walk order.
        std::array<std::int64_t, kCellBatch> batch;
        std::size_t queued = 0;
        auto visit = [&](std::int64_t p) {
            if (p < 0 || p >= CellCount)
                return;
            batch[queued++] = p;
            if (queued == batch.size()) {
                SearchCells(batch.data(), queued, q, r, hits);
                queued = 0;
            }
        };
        for (std::int64_t dx = -k; dx <= k; ++dx) {
            visit(c + n * dx - k);
            visit(c + n * dx + k);
        }
        for (const std::int64_t dx : {-k, k})
            for (std::int64_t dy = -(k - 1); dy <= k - 1; ++dy)
                visit(c + n * dx + dy);
        SearchCells(batch.data(), queued, q, r, hits);
    } catch (...) {
        ShowNotice(L"Error #PO06");
    }
    return ResultOk;
}

std::int64_t CDividedIndex::QueryPoint(std::int64_t i, double r, HitList& hits) const
{
    try {
        const AcGePoint2d& q = QueryPoints->at(static_cast<std::size_t>(i));
        std::int64_t ix = 0;
        std::int64_t iy = 0;
        const bool finite = ColumnAndRow(q, ix, iy);
        const std::int64_t c = finite ? Divisions * ix + iy : -1;
        // Ring 1 only, or out to L for a radius of a cell or more: rings
        // out to K + 1 hold every point within r, and the factor 1.42 (about
        // the square root of 2) widens the walk beyond that.
        std::int64_t L = 1;
        if (r >= CellSize) {
            const double rings = r / CellSize;
            const std::int64_t K =
                rings > static_cast<double>(Divisions) ? Divisions : static_cast<std::int64_t>(rings);
            L = static_cast<std::int64_t>(static_cast<double>(K + 1) * 1.42 + 1.0);
        }
        // Ring 1 alone, the common case, has a sweep of its own make.
        const bool swept = finite && (L == 1 ? SearchBlock<1>(c, ix, iy, L, q, r, hits)
                                             : SearchBlock<0>(c, ix, iy, L, q, r, hits));
        if (!swept) {
            QueryCell(c, i, r, hits);
            for (std::int64_t k = 1; k <= L; ++k)
                QueryRing(k, c, i, hits, r);
        }
        if (hits.empty()) {
            ShowNotice(L"ERROR: querying out in rings found no points at all.");
            return 0;
        }
        return static_cast<std::int64_t>(hits.size());
    } catch (...) {
        ShowNotice(L"Error #PO05");
        return 0;
    }
}

int CDividedIndex::QueryAll(HitLists& results, double r) const
{
    const std::size_t count = QueryPoints ? QueryPoints->size() : 0;
    // One list per query point; lists left from the previous call keep their
    // storage, which spares an allocation per query point.
    results.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        QueryPoint(static_cast<std::int64_t>(i), r, results[i]);
    return ResultOk;
}
