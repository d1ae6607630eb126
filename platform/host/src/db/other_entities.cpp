// Entities that the selection leaves out: the 3D polyline, the ellipse and
// the text. They carry their data and nothing of the curve operations beyond
// the defaults.
#include "host/db_curves.h"

// Holds plain data for three entity types: constructors store their arguments as given, and
// getters hand them back after assertReadEnabled. That check only records a violation when an
// object in a database is read while closed; the value is returned either way. Objects in no
// database pass it.
HOST_RX_DEFINE_MEMBERS(AcDb3dPolyline, AcDbCurve)
HOST_RX_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve)
HOST_RX_DEFINE_MEMBERS(AcDbText, AcDbEntity)

AcDb3dPolyline::AcDb3dPolyline() = default;

AcDb3dPolyline::AcDb3dPolyline(const AcGePoint3dArray& vertices, Adesk::Boolean closed)
    : vertices_(vertices), closed_(closed)
{
}

// Returns a reference to the member, not a copy, so it must not outlive the polyline, and the read
// check covers only the moment of the call.
const AcGePoint3dArray& AcDb3dPolyline::vertices() const
{
    assertReadEnabled();
    return vertices_;
}

Adesk::Boolean AcDb3dPolyline::isClosed() const
{
    assertReadEnabled();
    return closed_;
}

AcDbEllipse::AcDbEllipse() = default;

// Nothing is normalised or checked here; the caller must pass a normal that already has unit
// length.
AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                         double radiusRatio, double startAngle, double endAngle)
    : center_(center), normal_(unitNormal), majorAxis_(majorAxis), radiusRatio_(radiusRatio),
      startAngle_(startAngle), endAngle_(endAngle)
{
}

AcGePoint3d AcDbEllipse::center() const
{
    assertReadEnabled();
    return center_;
}

AcGeVector3d AcDbEllipse::normal() const
{
    assertReadEnabled();
    return normal_;
}

AcGeVector3d AcDbEllipse::majorAxis() const
{
    assertReadEnabled();
    return majorAxis_;
}

double AcDbEllipse::radiusRatio() const
{
    assertReadEnabled();
    return radiusRatio_;
}

double AcDbEllipse::startAngle() const
{
    assertReadEnabled();
    return startAngle_;
}

double AcDbEllipse::endAngle() const
{
    assertReadEnabled();
    return endAngle_;
}

AcDbText::AcDbText() = default;

// A null text becomes an empty string, because building a std::wstring from a null pointer is
// undefined.
AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, double height)
    : position_(position), text_(text ? text : L""), height_(height)
{
}

AcGePoint3d AcDbText::position() const
{
    assertReadEnabled();
    return position_;
}

// The pointer belongs to the entity's own string and dies with it; copy the text to keep it
// longer.
const ACHAR* AcDbText::textString() const
{
    assertReadEnabled();
    return text_.c_str();
}

double AcDbText::height() const
{
    assertReadEnabled();
    return height_;
}
