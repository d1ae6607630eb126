// A static bounding-box tree over a path's elements, for pairing the
// elements of two long paths: built in O(n log n) (median splits along the
// longer side), each query O(log n + the elements found), memory O(n).
//
// Exact: a query finds every element whose box comes within tol of the
// query box (Box2::meets), since a node's box is the exact union of its
// children's. Not thread-safe to build; const queries are.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/path.h"

namespace hostgeom {

class ElementIndex {
public:
    explicit ElementIndex(const std::vector<Element>& elements);

    // Calls visit(j) for each element j whose box meets box within tol, in
    // no particular order, each once.
    template <typename Visit>
    void query(const Box2& box, double tol, Visit visit) const
    {
        if (nodes_.empty())
            return;
        std::uint32_t stack[64];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& n = nodes_[stack[--top]];
            if (!n.box.meets(box, tol))
                continue;
            if (n.count > 0) {
                for (std::uint32_t k = n.first; k < n.first + n.count; ++k)
                    visit(static_cast<size_t>(order_[k]));
            } else {
                stack[top++] = n.first;
                stack[top++] = n.first + 1;
            }
        }
    }

private:
    struct Node {
        Box2 box;
        std::uint32_t first = 0; // leaf: first of order_; inner: left child (right is next)
        std::uint32_t count = 0; // leaf: elements held; inner: 0
    };
    void build(std::uint32_t node, std::uint32_t begin, std::uint32_t end, const std::vector<Element>& elements);

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> order_;
};

} // namespace hostgeom
