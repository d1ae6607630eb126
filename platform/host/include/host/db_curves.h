// The host's entity classes: the five curves the engine breaks (line, arc,
// circle, lightweight polyline, spline), the 2D polyline with its vertices,
// and a few classes the selection must leave out.
//
// Parameter conventions: a line runs from 0 to its length; an arc from its
// start angle to its end angle (radians, the end above the start); a circle
// from 0 to 2 pi; a lightweight polyline from 0 to its number of segments
// (vertex i at parameter i); a spline over its knot range.
//
// Angles of arcs and circles are measured in the entity's own coordinate
// system, whose axes follow from its normal by the arbitrary-axis rule.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "host/db_entity.h"

namespace hostcurve {
class KeptPath;
}

class HOST_API AcDbLine : public AcDbCurve {
    HOST_RX_DECLARE_MEMBERS(AcDbLine);

public:
    AcDbLine();
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end);
    ~AcDbLine() override;

    AcGePoint3d startPoint() const;
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& point);
    AcGePoint3d endPoint() const;
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& point);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);

    Adesk::Boolean isClosed() const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intType, AcGePoint3dArray& points,
                                    Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;

private:
    AcGePoint3d start_;
    AcGePoint3d end_;
    AcGeVector3d normal_{0.0, 0.0, 1.0};
    double thickness_ = 0.0;
};

class HOST_API AcDbCircle : public AcDbCurve {
    HOST_RX_DECLARE_MEMBERS(AcDbCircle);

public:
    AcDbCircle();
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    ~AcDbCircle() override;

    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);

    Adesk::Boolean isClosed() const override;
    Adesk::Boolean isPeriodic() const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    // Circle pieces are arcs.
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intType, AcGePoint3dArray& points,
                                    Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;

    // The kernel's path of the circle in the last plane frame an intersection
    // asked for, made on first use and kept until the circle changes.
    hostcurve::KeptPath& keptPath() const;

private:
    mutable std::atomic<hostcurve::KeptPath*> keptPath_{nullptr}; // owned; null until first asked for
    AcGePoint3d center_;
    AcGeVector3d normal_{0.0, 0.0, 1.0};
    double radius_ = 0.0;
    double thickness_ = 0.0;
};

class HOST_API AcDbArc : public AcDbCurve {
    HOST_RX_DECLARE_MEMBERS(AcDbArc);

public:
    AcDbArc();
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);
    ~AcDbArc() override;

    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    Acad::ErrorStatus setRadius(double radius);
    double startAngle() const;
    Acad::ErrorStatus setStartAngle(double angle);
    double endAngle() const;
    Acad::ErrorStatus setEndAngle(double angle);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);

    Adesk::Boolean isClosed() const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intType, AcGePoint3dArray& points,
                                    Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;

    // The kernel's path of the arc in the last plane frame an intersection
    // asked for, made on first use and kept until the arc changes.
    hostcurve::KeptPath& keptPath() const;

private:
    mutable std::atomic<hostcurve::KeptPath*> keptPath_{nullptr}; // owned; null until first asked for
    AcGePoint3d center_;
    AcGeVector3d normal_{0.0, 0.0, 1.0};
    double radius_ = 0.0;
    double startAngle_ = 0.0;
    double endAngle_ = 0.0;
    double thickness_ = 0.0;
};

// A lightweight polyline: 2D vertices with bulges and widths, in the plane of
// its normal at its elevation.
class HOST_API AcDbPolyline : public AcDbCurve {
    HOST_RX_DECLARE_MEMBERS(AcDbPolyline);

public:
    explicit AcDbPolyline(unsigned int numVerts = 0);
    ~AcDbPolyline() override;

    unsigned int numVerts() const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& point) const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& point) const;
#if CORVANE_HOST_RELEASE >= 18
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0,
                                  Adesk::Int32 vertexIdentifier = 0);
#else
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
#endif
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    Acad::ErrorStatus getConstantWidth(double& width) const;
    Acad::ErrorStatus setConstantWidth(double width);
    void setClosed(Adesk::Boolean closed);
    double elevation() const;
    void setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);

    Adesk::Boolean isClosed() const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intType, AcGePoint3dArray& points,
                                    Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;

    struct Vertex {
        AcGePoint2d point;
        double bulge = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
        Adesk::Int32 identifier = 0;
    };

    // What the curve kernel derives from the vertices (the segments'
    // geometry, the lengths along the polyline, its path in the last plane
    // frame asked for), made on first use and kept until the polyline
    // changes; its layout belongs to the kernel.
    struct Derived;
    Derived& derived() const { return *derived_; }

private:
    // Forgets what was derived; called by every change of the geometry.
    void geometryChanged();

    std::vector<Vertex> vertices_;
    std::unique_ptr<Derived> derived_; // never null
    bool closed_ = false;
    double elevation_ = 0.0;
    double constantWidth_ = 0.0;
    double thickness_ = 0.0;
    AcGeVector3d normal_{0.0, 0.0, 1.0};
};

// Walks the objects a container owns (the vertices of a 2D polyline).
class HOST_API AcDbObjectIterator {
public:
    virtual ~AcDbObjectIterator() = default;
    virtual bool done() const = 0;
    virtual void step(bool backwards = false, bool skipErasedObjects = true) = 0;
    virtual void start(bool atEnd = false) = 0;
    virtual AcDbObjectId objectId() const = 0;
};

class HOST_API AcDbVertex : public AcDbEntity {
    HOST_RX_DECLARE_MEMBERS(AcDbVertex);

protected:
    AcDbVertex() = default;
};

class HOST_API AcDb2dVertex : public AcDbVertex {
    HOST_RX_DECLARE_MEMBERS(AcDb2dVertex);

public:
    AcDb2dVertex();
    explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                          double endWidth = 0.0, double tangent = 0.0);

    AcDb::Vertex2dType vertexType() const;
    // The type is set by the polyline's fitting in a real drawing; the test
    // host sets it directly.
    Acad::ErrorStatus setVertexType(AcDb::Vertex2dType type);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    double bulge() const;
    Acad::ErrorStatus setBulge(double bulge);
    double startWidth() const;
    Acad::ErrorStatus setStartWidth(double width);
    double endWidth() const;
    Acad::ErrorStatus setEndWidth(double width);

private:
    AcDb::Vertex2dType type_ = AcDb::k2dVertex;
    AcGePoint3d position_;
    double bulge_ = 0.0;
    double startWidth_ = 0.0;
    double endWidth_ = 0.0;
    double tangent_ = 0.0;
};

// A 2D polyline whose vertices are objects of their own, owned by it. A new
// polyline keeps appended vertices until it is added to a database, which
// then adds them too.
class HOST_API AcDb2dPolyline : public AcDbCurve {
    HOST_RX_DECLARE_MEMBERS(AcDb2dPolyline);

public:
    AcDb2dPolyline();
    ~AcDb2dPolyline() override;

    AcDb::Poly2dType polyType() const;
    Acad::ErrorStatus setPolyType(AcDb::Poly2dType type);
    // Takes the vertex over; id is null while the polyline is in no database.
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
    // A new iterator over the vertices' ids, which the caller deletes.
    AcDbObjectIterator* vertexIterator() const;
    Acad::ErrorStatus openVertex(AcDb2dVertex*& vertex, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false) const;
    void setClosed(Adesk::Boolean closed);
    Adesk::Boolean isClosed() const override;
    double elevation() const;
    void setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);

protected:
    void onAddedToDatabase(AcDbDatabase* db) override;

private:
    AcDb::Poly2dType type_ = AcDb::k2dSimplePoly;
    std::vector<AcDbObjectId> vertexIds_;
    std::vector<std::unique_ptr<AcDb2dVertex>> pendingVertices_;
    bool closed_ = false;
    double elevation_ = 0.0;
    double thickness_ = 0.0;
    AcGeVector3d normal_{0.0, 0.0, 1.0};
};

// A NURBS curve, made from fit data (interpolated through its fit points) or
// from control points, knots and weights.
class HOST_API AcDbSpline : public AcDbCurve {
    HOST_RX_DECLARE_MEMBERS(AcDbSpline);

public:
    // A null spline (no curve).
    AcDbSpline();
    // The cubic (order 4) spline through the fit points; a zero tangent lets
    // the end's tangent follow from the points.
    AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent, const AcGeVector3d& endTangent,
               int order = 4, double fitTolerance = 0.0);
    AcDbSpline(int degree, Adesk::Boolean rational, Adesk::Boolean closed, Adesk::Boolean periodic,
               const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
               double controlPtTol = 0.0, double knotTol = 0.0);
    ~AcDbSpline() override;

    // New data for the spline. Data that makes no curve leaves the spline as
    // it was and gives eInvalidInput when it breaks one of the rules below,
    // eDegenerateGeometry when it keeps them but still gives no curve (a
    // cubic through the fit points whose control points are not finite).
    // The constructors above make a null spline of such data instead.
    Acad::ErrorStatus setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                 const AcGeVector3d& startTangent, const AcGeVector3d& endTangent);
    Acad::ErrorStatus setNurbsData(int degree, Adesk::Boolean rational, Adesk::Boolean closed,
                                   Adesk::Boolean periodic, const AcGePoint3dArray& controlPoints,
                                   const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
                                   double controlPtTol = 0.0, double knotTol = 0.0);
    // The test host's own: the rule that spline data breaks, as a short
    // English text, or nullptr when the data keeps every rule; for programs
    // that check a drawing before they build it. Weights count only for a
    // rational spline.
    static const char* fitDataProblem(const AcGePoint3dArray& fitPoints, double fitTolerance,
                                      const AcGeVector3d& startTangent, const AcGeVector3d& endTangent);
    static const char* nurbsDataProblem(int degree, Adesk::Boolean rational, const AcGePoint3dArray& controlPoints,
                                        const AcGeDoubleArray& knots, const AcGeDoubleArray& weights);

    Adesk::Boolean isNull() const;
    Adesk::Boolean hasFitData() const;
    Acad::ErrorStatus getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                 Adesk::Boolean& tangentsExist, AcGeVector3d& startTangent,
                                 AcGeVector3d& endTangent) const;
    Acad::ErrorStatus getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                   Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                   AcGeDoubleArray& weights, double& controlPtTol, double& knotTol) const;
    int degree() const;
    Adesk::Boolean isRational() const;
    int numControlPoints() const;
    int numFitPoints() const;

    Adesk::Boolean isClosed() const override;
    Adesk::Boolean isPeriodic() const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intType, AcGePoint3dArray& points,
                                    Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;

    // The spline's geometry; its layout belongs to the curve kernel.
    struct Data;
    const Data& data() const { return *data_; }

private:
    std::unique_ptr<Data> data_;
};

// Classes the selection leaves out.

class HOST_API AcDb3dPolyline : public AcDbCurve {
    HOST_RX_DECLARE_MEMBERS(AcDb3dPolyline);

public:
    AcDb3dPolyline();
    AcDb3dPolyline(const AcGePoint3dArray& vertices, Adesk::Boolean closed = false);
    const AcGePoint3dArray& vertices() const;
    Adesk::Boolean isClosed() const override;

private:
    AcGePoint3dArray vertices_;
    bool closed_ = false;
};

class HOST_API AcDbEllipse : public AcDbCurve {
    HOST_RX_DECLARE_MEMBERS(AcDbEllipse);

public:
    AcDbEllipse();
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                double radiusRatio, double startAngle = 0.0, double endAngle = 6.28318530717958647692);
    AcGePoint3d center() const;
    AcGeVector3d normal() const;
    AcGeVector3d majorAxis() const;
    double radiusRatio() const;
    double startAngle() const;
    double endAngle() const;

private:
    AcGePoint3d center_;
    AcGeVector3d normal_{0.0, 0.0, 1.0};
    AcGeVector3d majorAxis_{1.0, 0.0, 0.0};
    double radiusRatio_ = 1.0;
    double startAngle_ = 0.0;
    double endAngle_ = 6.28318530717958647692;
};

class HOST_API AcDbText : public AcDbEntity {
    HOST_RX_DECLARE_MEMBERS(AcDbText);

public:
    AcDbText();
    AcDbText(const AcGePoint3d& position, const ACHAR* text, double height = 1.0);
    AcGePoint3d position() const;
    const ACHAR* textString() const;
    double height() const;

private:
    AcGePoint3d position_;
    std::wstring text_;
    double height_ = 1.0;
};

// A class derived from the lightweight polyline, as add-on applications
// define them: kind of AcDbPolyline, but not exactly one.
class HOST_API HostDerivedPolyline : public AcDbPolyline {
    HOST_RX_DECLARE_MEMBERS(HostDerivedPolyline);

public:
    HostDerivedPolyline() = default;
};
