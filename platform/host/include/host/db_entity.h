// Entities and curves: the properties every entity carries, and the
// geometric operations of a curve.
#pragma once

#include "host/db.h"
#include "host/ge.h"

// An entity's colour: by layer, by block, a colour index (ACI) or a true colour.
class HOST_API AcCmColor {
public:
    enum Method { kByLayer = 0xC0, kByBlock = 0xC1, kByColor = 0xC2, kByACI = 0xC3 };

    AcCmColor() = default;
    Method colorMethod() const { return method_; }
    // The colour index: 256 by layer, 0 by block, 1..255 an index; for a
    // true colour, the nearest index.
    Adesk::UInt16 colorIndex() const;
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 index);
    Acad::ErrorStatus setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
    bool isByColor() const { return method_ == kByColor; }
    Adesk::UInt8 red() const { return red_; }
    Adesk::UInt8 green() const { return green_; }
    Adesk::UInt8 blue() const { return blue_; }
    bool operator==(const AcCmColor& c) const;
    bool operator!=(const AcCmColor& c) const { return !(*this == c); }

private:
    Method method_ = kByLayer;
    Adesk::UInt16 index_ = 256;
    Adesk::UInt8 red_ = 0;
    Adesk::UInt8 green_ = 0;
    Adesk::UInt8 blue_ = 0;
};

class HOST_API AcDbEntity : public AcDbObject {
    HOST_RX_DECLARE_MEMBERS(AcDbEntity);

public:
    // The block that owns the entity; null in no database.
    AcDbObjectId blockId() const;

    AcDbObjectId layerId() const;
    Acad::ErrorStatus setLayer(AcDbObjectId layer, Adesk::Boolean doSubents = true,
                               bool allowHiddenLayer = false);
    AcDbObjectId linetypeId() const;
    Acad::ErrorStatus setLinetype(AcDbObjectId linetype, Adesk::Boolean doSubents = true);
    Adesk::UInt16 colorIndex() const;
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 index, Adesk::Boolean doSubents = true);
    AcCmColor color() const;
    Acad::ErrorStatus setColor(const AcCmColor& color, Adesk::Boolean doSubents = true);
    AcDb::LineWeight lineWeight() const;
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight, Adesk::Boolean doSubents = true);
    double linetypeScale() const;
    Acad::ErrorStatus setLinetypeScale(double scale, Adesk::Boolean doSubents = true);

    // The plane the entity lies in: kPlanar, kLinear (a straight entity, with
    // one of the planes through it), or kNonPlanar.
    virtual Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const;
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
    // Appends to points where this entity and the other meet.
    virtual Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intType,
                                            AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker = 0,
                                            Adesk::GsMarker otherGsMarker = 0) const;

    void recordGraphicsModified(Adesk::Boolean setModified = true);
    // How often recordGraphicsModified(true) was called (a test-host accessor).
    int graphicsModifiedCount() const { return graphicsModified_; }

    // Copies layer, linetype, colour, lineweight and linetype scale from
    // another entity; the host's curve operations give pieces their curve's
    // properties this way.
    void copyEntityPropertiesFrom(const AcDbEntity& other);

protected:
    AcDbEntity() = default;

private:
    AcDbObjectId layer_;
    AcDbObjectId linetype_;
    AcCmColor color_;
    AcDb::LineWeight lineWeight_ = AcDb::kLnWtByLayer;
    double linetypeScale_ = 1.0;
    int graphicsModified_ = 0;
};

// A curve: parameters, points, lengths and splitting. Every operation
// returns a status; a failing one leaves its output untouched.
class HOST_API AcDbCurve : public AcDbEntity {
    HOST_RX_DECLARE_MEMBERS(AcDbCurve);

public:
    virtual Adesk::Boolean isClosed() const;
    virtual Adesk::Boolean isPeriodic() const;
    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    // The parameter of a point on the curve (within the global tolerance);
    // ePointNotOnEntity for a point off it.
    virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
    // Arc length from the start to the parameter.
    virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
    // New entities in no database, of the curve's own kind and with its
    // properties, between the given parameters (ascending; repeats give no
    // zero-length piece). An open curve split at k parameters inside it gives
    // k + 1 pieces; a closed one gives k, the last across the closing point.
    virtual Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const;
    virtual Acad::ErrorStatus getSplitCurves(const AcGePoint3dArray& points, AcDbVoidPtrArray& curveSegments) const;

protected:
    AcDbCurve() = default;
};
