// The floor the engine is measured against: the segments intersected through
// a bare uniform grid, with nothing else (no drawing, no copies, no curve
// objects, no sampling): each segment goes into every cell that its bounding
// box covers, the pairs of a cell are tested with plain orientation tests, and
// a crossing is counted in the one cell that holds its point.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "reference_libraries.h"

namespace {

double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

} // namespace

std::size_t BareGridPieces(const std::vector<Segment>& segments)
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Segment& s : segments) {
        minX = std::min({minX, s.x0, s.x1});
        maxX = std::max({maxX, s.x0, s.x1});
        minY = std::min({minY, s.y0, s.y1});
        maxY = std::max({maxY, s.y0, s.y1});
    }
    const std::int64_t n = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::sqrt(segments.size())));
    const double w = (maxX - minX) / static_cast<double>(n) * (1.0 + 1e-12) + 1e-300;
    const double h = (maxY - minY) / static_cast<double>(n) * (1.0 + 1e-12) + 1e-300;
    const auto column = [&](double x) { return std::min<std::int64_t>(n - 1, static_cast<std::int64_t>((x - minX) / w)); };
    const auto row = [&](double y) { return std::min<std::int64_t>(n - 1, static_cast<std::int64_t>((y - minY) / h)); };
    // A counting sort of (cell, segment) entries.
    std::vector<std::uint32_t> start(static_cast<std::size_t>(n * n) + 1, 0);
    const auto forCells = [&](const Segment& s, auto&& visit) {
        for (std::int64_t cx = column(std::min(s.x0, s.x1)); cx <= column(std::max(s.x0, s.x1)); ++cx)
            for (std::int64_t cy = row(std::min(s.y0, s.y1)); cy <= row(std::max(s.y0, s.y1)); ++cy)
                visit(static_cast<std::size_t>(cx * n + cy));
    };
    for (const Segment& s : segments)
        forCells(s, [&](std::size_t c) { ++start[c + 1]; });
    for (std::size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<std::uint32_t> entries(start.back());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        forCells(segments[i], [&](std::size_t c) { entries[next[c]++] = i; });

    std::size_t crossings = 0;
    for (std::size_t c = 0; c + 1 < start.size(); ++c) {
        for (std::uint32_t a = start[c]; a < start[c + 1]; ++a) {
            const Segment& p = segments[entries[a]];
            for (std::uint32_t b = a + 1; b < start[c + 1]; ++b) {
                const Segment& q = segments[entries[b]];
                const double d1 = Cross(p.x0, p.y0, p.x1, p.y1, q.x0, q.y0);
                const double d2 = Cross(p.x0, p.y0, p.x1, p.y1, q.x1, q.y1);
                const double d3 = Cross(q.x0, q.y0, q.x1, q.y1, p.x0, p.y0);
                const double d4 = Cross(q.x0, q.y0, q.x1, q.y1, p.x1, p.y1);
                if (!((d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0)))
                    continue;
                const double t = d3 / (d3 - d4);
                const double x = p.x0 + t * (p.x1 - p.x0);
                const double y = p.y0 + t * (p.y1 - p.y0);
                if (static_cast<std::size_t>(column(x) * n + row(y)) == c)
                    ++crossings;
            }
        }
    }
    // Each crossing cuts both of its segments once more.
    return segments.size() + 2 * crossings;
}
