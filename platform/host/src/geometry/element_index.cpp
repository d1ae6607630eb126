// The bounding-box tree over a path's elements (see element_index.h).
#include "geometry/element_index.h"

#include <algorithm>

namespace hostgeom {

namespace {
// Elements per leaf: a few box tests are cheaper than another level.
constexpr std::uint32_t kLeafSize = 4;
} // namespace

ElementIndex::ElementIndex(const std::vector<Element>& elements)
{
    const auto n = static_cast<std::uint32_t>(elements.size());
    if (n == 0)
        return;
    order_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        order_[i] = i;
    // Median splits make a balanced tree: fewer than 2 n / kLeafSize + 2
    // nodes, about log2(n / kLeafSize) levels (the query's stack holds one
    // entry per level and one more).
    nodes_.reserve(2 * (n / kLeafSize + 1));
    nodes_.emplace_back();
    build(0, 0, n, elements);
}

void ElementIndex::build(std::uint32_t node, std::uint32_t begin, std::uint32_t end,
                         const std::vector<Element>& elements)
{
    Box2 box;
    for (std::uint32_t k = begin; k < end; ++k)
        box.add(elements[order_[k]].box);
    nodes_[node].box = box;
    if (end - begin <= kLeafSize) {
        nodes_[node].first = begin;
        nodes_[node].count = end - begin;
        return;
    }
    // Halved at the median of the box centres along the box's longer side.
    const bool alongX = box.x1 - box.x0 >= box.y1 - box.y0;
    auto centre = [&](std::uint32_t i) {
        const Box2& b = elements[i].box;
        return alongX ? b.x0 + b.x1 : b.y0 + b.y1;
    };
    const std::uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) {
                         return centre(a) < centre(b) || (centre(a) == centre(b) && a < b);
                     });
    const auto left = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    nodes_.emplace_back();
    nodes_[node].first = left;
    nodes_[node].count = 0;
    build(left, begin, mid, elements);
    build(left + 1, mid, end, elements);
}

} // namespace hostgeom
