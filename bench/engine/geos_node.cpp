// The second reference: GEOS's noding of the segments as one
// multilinestring (GEOSNode, C API).
#include <geos_c.h>

#include "reference_libraries.h"

// Each segment becomes a two-point line, the lines are noded together and the parts counted: two
// segments crossing at inner points give 4.
std::size_t GeosNodedLines(const std::vector<Segment>& segments)
{
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> lines;
    lines.reserve(segments.size());
    for (const Segment& s : segments) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 2, 2);
        GEOSCoordSeq_setXY_r(ctx, seq, 0, s.x0, s.y0);
        GEOSCoordSeq_setXY_r(ctx, seq, 1, s.x1, s.y1);
        // The line takes ownership of seq, so seq is not destroyed here.
        lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
    }
    // The collection takes over the lines, but not the pointer array, which stays the vector's.
    GEOSGeometry* multi = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, lines.data(),
                                                      static_cast<unsigned>(lines.size()));
    GEOSGeometry* noded = GEOSNode_r(ctx, multi);
    // GEOSNode_r returns null on failure, which is counted as 0 lines.
    const std::size_t count = noded ? static_cast<std::size_t>(GEOSGetNumGeometries_r(ctx, noded)) : 0;
    if (noded)
        GEOSGeom_destroy_r(ctx, noded);
    // Frees the member lines too, and needs ctx still open.
    GEOSGeom_destroy_r(ctx, multi);
    GEOS_finish_r(ctx);
    return count;
}
