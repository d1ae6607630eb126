// Entity writers of the drawing file, one per class, each the mirror of its
// reader in entity_read.cpp: every field that the reader takes is written,
// so that a saved drawing loads back the same.
#include "entity_write.h"

#include "drawing_format.h"
#include "host/db_curves.h"
#include "drawing/utf8_text.h"

namespace drawing {
namespace {

using OJson = nlohmann::ordered_json;

OJson PointJson(const AcGePoint3d& p) { return OJson::array({p.x, p.y, p.z}); }
OJson PointJson(const AcGePoint2d& p) { return OJson::array({p.x, p.y}); }
OJson VectorJson(const AcGeVector3d& v) { return OJson::array({v.x, v.y, v.z}); }

OJson PointsJson(const AcGePoint3dArray& points)
{
    OJson list = OJson::array();
    for (const AcGePoint3d& p : points)
        list.push_back(PointJson(p));
    return list;
}

OJson NumbersJson(const AcGeDoubleArray& numbers)
{
    OJson list = OJson::array();
    for (const double d : numbers)
        list.push_back(d);
    return list;
}

std::string NameOf(const RecordNames& names, AcDbObjectId id, const char* fallback)
{
    const auto it = names.find(id);
    return it == names.end() ? fallback : Utf8FromWide(it->second);
}

OJson Common(const char* type, const AcDbEntity& entity, const RecordNames& names)
{
    OJson record;
    record["type"] = type;
    record["handle"] = HandleText(entity.objectId().handle().value());
    record["layer"] = NameOf(names, entity.layerId(), "0");
    record["linetype"] = NameOf(names, entity.linetypeId(), "ByLayer");
    record["color"] = ColorToJson(entity.color());
    record["lineweight"] = LineWeightToJson(entity.lineWeight());
    record["linetypeScale"] = entity.linetypeScale();
    return record;
}

void WriteLine(const AcDbLine& line, OJson& r)
{
    r["start"] = PointJson(line.startPoint());
    r["end"] = PointJson(line.endPoint());
    r["normal"] = VectorJson(line.normal());
    r["thickness"] = line.thickness();
}

void WriteCircle(const AcDbCircle& circle, OJson& r)
{
    r["center"] = PointJson(circle.center());
    r["radius"] = circle.radius();
    r["normal"] = VectorJson(circle.normal());
    r["thickness"] = circle.thickness();
}

void WriteArc(const AcDbArc& arc, OJson& r)
{
    r["center"] = PointJson(arc.center());
    r["radius"] = arc.radius();
    r["startAngle"] = arc.startAngle();
    r["endAngle"] = arc.endAngle();
    r["normal"] = VectorJson(arc.normal());
    r["thickness"] = arc.thickness();
}

void WriteLwPolyline(const AcDbPolyline& polyline, OJson& r)
{
    r["closed"] = polyline.isClosed();
    r["elevation"] = polyline.elevation();
    r["normal"] = VectorJson(polyline.normal());
    r["thickness"] = polyline.thickness();
    double constantWidth = 0.0;
    if (polyline.getConstantWidth(constantWidth) == Acad::eOk)
        r["constantWidth"] = constantWidth;
    OJson vertices = OJson::array();
    for (unsigned int i = 0; i < polyline.numVerts(); ++i) {
        AcGePoint2d point;
        double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
        polyline.getPointAt(i, point);
        polyline.getBulgeAt(i, bulge);
        polyline.getWidthsAt(i, startWidth, endWidth);
        // Exact zeros: a plain vertex is written as its point alone.
        if (bulge == 0.0 && startWidth == 0.0 && endWidth == 0.0) {
            vertices.push_back(PointJson(point));
            continue;
        }
        OJson vertex;
        vertex["point"] = PointJson(point);
        vertex["bulge"] = bulge;
        vertex["startWidth"] = startWidth;
        vertex["endWidth"] = endWidth;
        vertices.push_back(vertex);
    }
    r["vertices"] = vertices;
}

void WritePolyline2d(const AcDb2dPolyline& polyline, OJson& r)
{
    r["polyType"] = PolyTypeName(polyline.polyType());
    r["closed"] = polyline.isClosed();
    r["elevation"] = polyline.elevation();
    r["normal"] = VectorJson(polyline.normal());
    r["thickness"] = polyline.thickness();
    OJson vertices = OJson::array();
    std::unique_ptr<AcDbObjectIterator> it(polyline.vertexIterator());
    for (; it && !it->done(); it->step()) {
        AcDb2dVertex* vertex = nullptr;
        if (polyline.openVertex(vertex, it->objectId(), AcDb::kForRead) != Acad::eOk)
            continue;
        OJson v;
        v["position"] = PointJson(vertex->position());
        v["bulge"] = vertex->bulge();
        v["startWidth"] = vertex->startWidth();
        v["endWidth"] = vertex->endWidth();
        v["type"] = VertexTypeName(vertex->vertexType());
        vertex->close();
        vertices.push_back(v);
    }
    r["vertices"] = vertices;
}

void WritePolyline3d(const AcDb3dPolyline& polyline, OJson& r)
{
    r["closed"] = polyline.isClosed();
    r["vertices"] = PointsJson(polyline.vertices());
}

void WriteSpline(const AcDbSpline& spline, OJson& r)
{
    if (spline.hasFitData()) {
        AcGePoint3dArray points;
        int degree = 3;
        double tolerance = 0.0;
        Adesk::Boolean tangentsExist = false;
        AcGeVector3d startTangent, endTangent;
        spline.getFitData(points, degree, tolerance, tangentsExist, startTangent, endTangent);
        OJson fit;
        fit["points"] = PointsJson(points);
        fit["degree"] = degree;
        fit["fitTolerance"] = tolerance;
        fit["startTangent"] = VectorJson(startTangent);
        fit["endTangent"] = VectorJson(endTangent);
        r["fit"] = fit;
        return;
    }
    int degree = 3;
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGePoint3dArray points;
    AcGeDoubleArray knots, weights;
    double pointTolerance = 0.0, knotTolerance = 0.0;
    spline.getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTolerance, knotTolerance);
    OJson nurbs;
    nurbs["degree"] = degree;
    nurbs["rational"] = rational;
    nurbs["closed"] = closed;
    nurbs["periodic"] = periodic;
    nurbs["controlPoints"] = PointsJson(points);
    nurbs["knots"] = NumbersJson(knots);
    nurbs["weights"] = NumbersJson(weights);
    nurbs["controlPointTolerance"] = pointTolerance;
    nurbs["knotTolerance"] = knotTolerance;
    r["nurbs"] = nurbs;
}

void WriteEllipse(const AcDbEllipse& ellipse, OJson& r)
{
    r["center"] = PointJson(ellipse.center());
    r["normal"] = VectorJson(ellipse.normal());
    r["majorAxis"] = VectorJson(ellipse.majorAxis());
    r["radiusRatio"] = ellipse.radiusRatio();
    r["startAngle"] = ellipse.startAngle();
    r["endAngle"] = ellipse.endAngle();
}

void WriteText(const AcDbText& text, OJson& r)
{
    r["position"] = PointJson(text.position());
    r["text"] = Utf8FromWide(text.textString());
    r["height"] = text.height();
}

template <typename T>
const T* Exactly(const AcDbEntity& entity)
{
    return entity.isA() == T::desc() ? static_cast<const T*>(&entity) : nullptr;
}

} // namespace

std::optional<nlohmann::ordered_json> WriteEntity(const AcDbEntity& entity, const RecordNames& names)
{
    using namespace EntityTypeName;
    if (auto* line = Exactly<AcDbLine>(entity)) {
        OJson r = Common(kLine, entity, names);
        WriteLine(*line, r);
        return r;
    }
    if (auto* arc = Exactly<AcDbArc>(entity)) {
        OJson r = Common(kArc, entity, names);
        WriteArc(*arc, r);
        return r;
    }
    if (auto* circle = Exactly<AcDbCircle>(entity)) {
        OJson r = Common(kCircle, entity, names);
        WriteCircle(*circle, r);
        return r;
    }
    if (auto* polyline = Exactly<AcDbPolyline>(entity)) {
        OJson r = Common(kLwPolyline, entity, names);
        WriteLwPolyline(*polyline, r);
        return r;
    }
    if (auto* derived = Exactly<HostDerivedPolyline>(entity)) {
        OJson r = Common(kDerivedLwPolyline, entity, names);
        WriteLwPolyline(*derived, r);
        return r;
    }
    if (auto* polyline = Exactly<AcDb2dPolyline>(entity)) {
        OJson r = Common(kPolyline2d, entity, names);
        WritePolyline2d(*polyline, r);
        return r;
    }
    if (auto* polyline = Exactly<AcDb3dPolyline>(entity)) {
        OJson r = Common(kPolyline3d, entity, names);
        WritePolyline3d(*polyline, r);
        return r;
    }
    if (auto* spline = Exactly<AcDbSpline>(entity); spline && !spline->isNull()) {
        OJson r = Common(kSpline, entity, names);
        WriteSpline(*spline, r);
        return r;
    }
    if (auto* ellipse = Exactly<AcDbEllipse>(entity)) {
        OJson r = Common(kEllipse, entity, names);
        WriteEllipse(*ellipse, r);
        return r;
    }
    if (auto* text = Exactly<AcDbText>(entity)) {
        OJson r = Common(kText, entity, names);
        WriteText(*text, r);
        return r;
    }
    return std::nullopt;
}

} // namespace drawing
