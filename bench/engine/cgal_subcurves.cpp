// The exact reference: CGAL's compute_subcurves over the same segments, with
// segment traits on the exact-constructions kernel. Kept alone in this file:
// the arrangement headers take about 30 s and 1 GB to compile.
#include <iterator>
#include <list>

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Surface_sweep_2_algorithms.h>

#include "reference_libraries.h"

namespace {
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using CgalSegment = Traits::Curve_2;
} // namespace

struct CgalInput {
    std::vector<CgalSegment> segments;
};

CgalInput* MakeCgalInput(const std::vector<Segment>& segments)
{
    auto* input = new CgalInput;
    input->segments.reserve(segments.size());
    for (const Segment& s : segments)
        input->segments.emplace_back(Kernel::Point_2(s.x0, s.y0), Kernel::Point_2(s.x1, s.y1));
    return input;
}

void FreeCgalInput(CgalInput* input) { delete input; }

std::size_t CgalSubcurves(const CgalInput& input, bool multipleOverlaps)
{
    std::vector<Traits::X_monotone_curve_2> subcurves;
    CGAL::compute_subcurves(input.segments.begin(), input.segments.end(), std::back_inserter(subcurves),
                            multipleOverlaps);
    return subcurves.size();
}
