// AcDbPolyline's vertices and properties: points, bulges, widths, the closed
// flag, elevation, normal and thickness. Its curve operations are in
// polyline_curve.cpp.
#include <algorithm>
#include <cmath>

#include "entities/polyline_geometry.h"

using namespace hostpolyline;

// Edits and reports a polyline held as an indexed array of vertices plus a few values for the
// whole curve. The setters obtain write access and check their input before storing anything, so a
// refused call leaves the polyline as it was. A change to the points, bulges, closed flag, normal
// or elevation then calls geometryChanged(), which empties derived_, the geometry the curve
// operations build on demand and reuse. Widths and thickness play no part in that geometry, so
// changing them alone leaves it in place.
HOST_RX_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve)

AcDbPolyline::AcDbPolyline(unsigned int numVerts) : derived_(std::make_unique<Derived>()) { vertices_.reserve(numVerts); }
// Defined here because destroying derived_ needs the complete Derived type, which
// polyline_geometry.h supplies.
AcDbPolyline::~AcDbPolyline() = default;

unsigned int AcDbPolyline::numVerts() const
{
    assertReadEnabled();
    return static_cast<unsigned int>(vertices_.size());
}


Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const
{
    assertReadEnabled();
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    point = vertices_[index].point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& point) const
{
    assertReadEnabled();
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    // Vertices are stored in the plane's own 2D axes, so the elevation is added along the normal:
    // with normal (0, 0, 1) and elevation 5, vertex (2, 3) gives (2, 3, 5).
    point = ocsOf(normal_, elevation_).toWorld(v2(vertices_[index].point));
    return Acad::eOk;
}

#if CORVANE_HOST_RELEASE >= 18
Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth, Adesk::Int32 vertexIdentifier)
#else
Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth)
#endif
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    // An index equal to the size is accepted and appends: with 3 vertices, 0 to 3 are valid here
    // but only 0 to 2 in the other methods.
    if (index > vertices_.size())
        return Acad::eInvalidIndex;
    // This runs before the sign of a width is read, so negative infinity is refused and not taken
    // as the constant width.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(bulge) || !std::isfinite(startWidth) ||
        !std::isfinite(endWidth))
        return Acad::eInvalidInput;
    Vertex v;
    v.point = point;
    v.bulge = bulge;
    // A negative width means "the polyline's constant width".
    v.startWidth = startWidth < 0.0 ? constantWidth_ : startWidth;
    v.endWidth = endWidth < 0.0 ? constantWidth_ : endWidth;
#if CORVANE_HOST_RELEASE >= 18
    v.identifier = vertexIdentifier;
#endif
    // Later vertices move up by one, and so do their curve parameters. The preceding vertex keeps
    // its bulge and widths, which now describe the segment ending at the new vertex.
    vertices_.insert(vertices_.begin() + index, v);
    geometryChanged();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    // The preceding vertex's bulge now applies to the segment that reaches the vertex after the
    // removed one.
    vertices_.erase(vertices_.begin() + index);
    geometryChanged();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const
{
    assertReadEnabled();
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    bulge = vertices_[index].bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    if (!std::isfinite(bulge))
        return Acad::eInvalidInput;
    // The bulge shapes the segment leaving this vertex and is the tangent of a quarter of the
    // arc's angle: 0 is straight, 1 a half circle. On the last vertex it has no effect until the
    // polyline is closed.
    vertices_[index].bulge = bulge;
    geometryChanged();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const
{
    assertReadEnabled();
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    startWidth = vertices_[index].startWidth;
    endWidth = vertices_[index].endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    // A negative width has no special meaning here, unlike in addVertexAt, and is refused.
    if (!std::isfinite(startWidth) || !std::isfinite(endWidth) || startWidth < 0.0 || endWidth < 0.0)
        return Acad::eInvalidInput;
    vertices_[index].startWidth = startWidth;
    vertices_[index].endWidth = endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const
{
    assertReadEnabled();
    // The comparison is exact. With no vertices the loop finds no mismatch and the stored constant
    // width is returned.
    for (const Vertex& v : vertices_)
        if (v.startWidth != constantWidth_ || v.endWidth != constantWidth_)
            return Acad::eNotApplicable; // the widths vary
    width = constantWidth_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (!std::isfinite(width) || width < 0.0)
        return Acad::eInvalidInput;
    constantWidth_ = width;
    // Overwriting every vertex's widths is what lets getConstantWidth succeed afterwards.
    for (Vertex& v : vertices_)
        v.startWidth = v.endWidth = width;
    return Acad::eOk;
}

void AcDbPolyline::setClosed(Adesk::Boolean closed)
{
    if (assertWriteEnabled() == Acad::eOk) {
        closed_ = closed;
        // Closing adds a segment from the last vertex to the first: 4 vertices have 3 segments
        // open and 4 closed, so the end parameter changes too.
        geometryChanged();
    }
}

double AcDbPolyline::elevation() const
{
    assertReadEnabled();
    return elevation_;
}

void AcDbPolyline::setElevation(double elevation)
{
    // With no status to return, a non-finite elevation is ignored silently.
    if (assertWriteEnabled() == Acad::eOk && std::isfinite(elevation)) {
        elevation_ = elevation;
        geometryChanged();
    }
}

AcGeVector3d AcDbPolyline::normal() const
{
    assertReadEnabled();
    return normal_;
}

Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal)
{
    AcGeVector3d unit;
    const bool valid = hostcurve::unitNormal(normal, unit);
    const Acad::ErrorStatus es = setChecked(normal_, unit, valid);
    // A refused normal leaves the kept geometry usable, so it is dropped only on success.
    if (es == Acad::eOk)
        geometryChanged();
    return es;
}

double AcDbPolyline::thickness() const
{
    assertReadEnabled();
    return thickness_;
}

Acad::ErrorStatus AcDbPolyline::setThickness(double thickness)
{
    // Any finite value passes this check, negative ones included.
    return setChecked(thickness_, thickness, std::isfinite(thickness));
}
