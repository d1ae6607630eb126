// The reference libraries the engine's break is measured against (test-only
// dependencies): CGAL's compute_subcurves and GEOS's GEOSNode; and the bare
// grid that gives the floor.
#pragma once

#include <cstddef>
#include <vector>

#include "random_segments.h"

// CGAL: the segments converted once, outside the timed region.
struct CgalInput;
CgalInput* MakeCgalInput(const std::vector<Segment>& segments);
void FreeCgalInput(CgalInput* input);
// The number of subcurves (pieces) of the arrangement of the segments; with
// multipleOverlaps, a stretch shared by several segments counts once for each.
std::size_t CgalSubcurves(const CgalInput& input, bool multipleOverlaps = false);

// GEOS: the number of lines of GEOSNode applied to the segments as one
// multilinestring (the geometry is built inside the call).
std::size_t GeosNodedLines(const std::vector<Segment>& segments);

// The floor: the pieces of the segments found through a bare uniform grid
// (bare_grid.cpp), crossings in general position only.
std::size_t BareGridPieces(const std::vector<Segment>& segments);
