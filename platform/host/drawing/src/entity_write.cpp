// Entity writers of the drawing file, one per class, each the mirror of its
// reader in entity_read.cpp: every field that the reader takes is written,
// so that a saved drawing loads back the same.
#include "entity_write.h"

#include <initializer_list>
#include <optional>

#include "drawing_format.h"
#include "json_writer.h"
#include "host/db_curves.h"
#include "drawing/utf8_text.h"

namespace drawing {
namespace {

// Turns one open entity into one JSON object. WriteEntity asks KindOf for the format's type name
// and the matching write function, opens the object, lets Common write the fields that do not
// depend on the class, and then lets the class's own function add the rest before the object is
// closed. The helpers at the top give points, vectors and lists the same shape in all records.
// Nothing is kept here between calls: the output lives in the JsonWriter, so a key must be
// followed by its one value and a begin call by its end call.
void Numbers(JsonWriter& w, std::initializer_list<double> numbers)
{
    w.beginInlineArray();
    for (const double d : numbers)
        w.value(d);
    w.endArray();
}

void Point(JsonWriter& w, const char* key, const AcGePoint3d& p)
{
    w.key(key);
    Numbers(w, {p.x, p.y, p.z});
}

// The form with two numbers serves vertices whose height is held once for the whole polyline, as
// its elevation.
void Point(JsonWriter& w, const char* key, const AcGePoint2d& p)
{
    w.key(key);
    Numbers(w, {p.x, p.y});
}

void Vector(JsonWriter& w, const char* key, const AcGeVector3d& v)
{
    w.key(key);
    Numbers(w, {v.x, v.y, v.z});
}

// An empty array still gives the key, with an empty list as its value.
void Points(JsonWriter& w, const char* key, const AcGePoint3dArray& points)
{
    w.key(key);
    w.beginArray();
    for (const AcGePoint3d& p : points)
        Numbers(w, {p.x, p.y, p.z});
    w.endArray();
}

void NumberList(JsonWriter& w, const char* key, const AcGeDoubleArray& numbers)
{
    w.key(key);
    w.beginArray();
    for (const double d : numbers)
        w.value(d);
    w.endArray();
}

// ColorToText gives either an index or a name. The index is written when there is one, otherwise
// the name, so the field has one value in both cases.
void Color(JsonWriter& w, const AcCmColor& color)
{
    w.key("color");
    const ColorText text = ColorToText(color);
    if (text.index)
        w.value(*text.index);
    else
        w.value(text.name);
}

// A weight without a name (a null from LineWeightName) is written as its enum value, so the field
// is present for such weights too.
void LineWeight(JsonWriter& w, AcDb::LineWeight weight)
{
    w.key("lineweight");
    if (const char* name = LineWeightName(weight))
        w.value(name);
    else
        w.value(static_cast<int>(weight));
}

// The result points into the map's own string or is the fallback itself, so it holds only while
// names stays unchanged. Use it at once, as Common does.
const char* NameOf(const RecordNames& names, AcDbObjectId id, const char* fallback)
{
    const auto it = names.find(id);
    return it == names.end() ? fallback : it->second.c_str();
}

void Common(JsonWriter& w, const char* type, const AcDbEntity& entity, const RecordNames& names)
{
    w.field("type", type);
    w.field("handle", HandleText(entity.objectId().handle().value()));
    // An id that is not in names still gives a usable record: layer "0" and linetype "ByLayer"
    // exist in every AutoCAD drawing.
    w.field("layer", NameOf(names, entity.layerId(), "0"));
    w.field("linetype", NameOf(names, entity.linetypeId(), "ByLayer"));
    Color(w, entity.color());
    LineWeight(w, entity.lineWeight());
    w.field("linetypeScale", entity.linetypeScale());
}

void WriteLine(const AcDbLine& line, JsonWriter& w)
{
    Point(w, "start", line.startPoint());
    Point(w, "end", line.endPoint());
    Vector(w, "normal", line.normal());
    w.field("thickness", line.thickness());
}

void WriteCircle(const AcDbCircle& circle, JsonWriter& w)
{
    Point(w, "center", circle.center());
    w.field("radius", circle.radius());
    Vector(w, "normal", circle.normal());
    w.field("thickness", circle.thickness());
}

void WriteArc(const AcDbArc& arc, JsonWriter& w)
{
    Point(w, "center", arc.center());
    w.field("radius", arc.radius());
    // Both angles go out as the arc holds them, in radians and without conversion.
    w.field("startAngle", arc.startAngle());
    w.field("endAngle", arc.endAngle());
    Vector(w, "normal", arc.normal());
    w.field("thickness", arc.thickness());
}

void WriteLwPolyline(const AcDbPolyline& polyline, JsonWriter& w)
{
    w.field("closed", polyline.isClosed());
    w.field("elevation", polyline.elevation());
    Vector(w, "normal", polyline.normal());
    w.field("thickness", polyline.thickness());
    double constantWidth = 0.0;
    // The field appears only when the polyline reports one width for all its vertices. On another
    // status it is left out, not written as 0, and the widths stand at the vertices alone.
    if (polyline.getConstantWidth(constantWidth) == Acad::eOk)
        w.field("constantWidth", constantWidth);
    w.key("vertices");
    w.beginArray();
    for (unsigned int i = 0; i < polyline.numVerts(); ++i) {
        AcGePoint2d point;
        double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
        polyline.getPointAt(i, point);
        polyline.getBulgeAt(i, bulge);
        polyline.getWidthsAt(i, startWidth, endWidth);
        // Exact zeros: a plain vertex is written as its point alone.
        if (bulge == 0.0 && startWidth == 0.0 && endWidth == 0.0) {
            Numbers(w, {point.x, point.y});
            continue;
        }
        // One value other than zero is enough for the long form, which then holds all three. The
        // point (1, 2) with bulge 0.5 becomes an object with point [1, 2], bulge 0.5 and both
        // widths 0; with bulge 0 it is just [1, 2].
        w.beginObject();
        Point(w, "point", point);
        w.field("bulge", bulge);
        w.field("startWidth", startWidth);
        w.field("endWidth", endWidth);
        w.endObject();
    }
    w.endArray();
}

void WritePolyline2d(const AcDb2dPolyline& polyline, JsonWriter& w)
{
    w.field("polyType", PolyTypeName(polyline.polyType()));
    w.field("closed", polyline.isClosed());
    w.field("elevation", polyline.elevation());
    Vector(w, "normal", polyline.normal());
    w.field("thickness", polyline.thickness());
    w.key("vertices");
    w.beginArray();
    // The iterator belongs to this function, hence the unique_ptr. If the polyline gives none, the
    // loop does not run and the list is empty.
    std::unique_ptr<AcDbObjectIterator> it(polyline.vertexIterator());
    for (; it && !it->done(); it->step()) {
        AcDb2dVertex* vertex = nullptr;
        if (polyline.openVertex(vertex, it->objectId(), AcDb::kForRead) != Acad::eOk)
            continue;
        w.beginObject();
        Point(w, "position", vertex->position());
        w.field("bulge", vertex->bulge());
        w.field("startWidth", vertex->startWidth());
        w.field("endWidth", vertex->endWidth());
        w.field("type", VertexTypeName(vertex->vertexType()));
        w.endObject();
        // A vertex opened in this pass is closed in the same pass, after its last use. In
        // ObjectARX an object left open for reading cannot be opened for writing later.
        vertex->close();
    }
    w.endArray();
}

void WritePolyline3d(const AcDb3dPolyline& polyline, JsonWriter& w)
{
    w.field("closed", polyline.isClosed());
    Points(w, "vertices", polyline.vertices());
}

// Writes either "fit" or "nurbs", never both: a spline with fit data returns before its control
// points and knots are looked at. The spline must not be null, which KindOf ensures.
void WriteSpline(const AcDbSpline& spline, JsonWriter& w)
{
    if (spline.hasFitData()) {
        AcGePoint3dArray points;
        int degree = 3;
        double tolerance = 0.0;
        Adesk::Boolean tangentsExist = false;
        AcGeVector3d startTangent, endTangent;
        spline.getFitData(points, degree, tolerance, tangentsExist, startTangent, endTangent);
        w.key("fit");
        w.beginObject();
        Points(w, "points", points);
        w.field("degree", degree);
        w.field("fitTolerance", tolerance);
        Vector(w, "startTangent", startTangent);
        Vector(w, "endTangent", endTangent);
        w.endObject();
        return;
    }
    int degree = 3;
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGePoint3dArray points;
    AcGeDoubleArray knots, weights;
    double pointTolerance = 0.0, knotTolerance = 0.0;
    spline.getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTolerance, knotTolerance);
    w.key("nurbs");
    w.beginObject();
    w.field("degree", degree);
    w.field("rational", rational);
    w.field("closed", closed);
    w.field("periodic", periodic);
    Points(w, "controlPoints", points);
    NumberList(w, "knots", knots);
    NumberList(w, "weights", weights);
    w.field("controlPointTolerance", pointTolerance);
    w.field("knotTolerance", knotTolerance);
    w.endObject();
}

void WriteEllipse(const AcDbEllipse& ellipse, JsonWriter& w)
{
    Point(w, "center", ellipse.center());
    Vector(w, "normal", ellipse.normal());
    // The major axis carries its length, and the minor axis needs no field because it follows from
    // the others. A major axis (10, 0, 0) with normal (0, 0, 1) and ratio 0.5 means the minor axis
    // (0, 5, 0).
    Vector(w, "majorAxis", ellipse.majorAxis());
    w.field("radiusRatio", ellipse.radiusRatio());
    w.field("startAngle", ellipse.startAngle());
    w.field("endAngle", ellipse.endAngle());
}

void WriteText(const AcDbText& text, JsonWriter& w)
{
    Point(w, "position", text.position());
    w.field("text", Utf8FromWide(text.textString()));
    w.field("height", text.height());
}

// The format's type name of an entity's class and its writer; nothing for a
// class the format does not know (or a null spline, which has no data).
struct EntityKind {
    const char* type;
    // Takes the base class, so that the writers of all classes fit this one pointer type; WriteAs
    // supplies the cast.
    void (*write)(const AcDbEntity&, JsonWriter&);
};

// The writer is a template argument, so each pair of class and writer becomes a function of the
// type that EntityKind holds. The static_cast checks nothing at run time: T must be the entity's
// class or a base of it, which KindOf establishes first.
template <typename T, void (*Write)(const T&, JsonWriter&)>
void WriteAs(const AcDbEntity& entity, JsonWriter& w)
{
    Write(static_cast<const T&>(entity), w);
}

// Compares class descriptors, so a class derived from T does not match. A test that accepted
// derived classes would write them under the type name of T.
template <typename T>
bool IsExactly(const AcDbEntity& entity)
{
    return entity.isA() == T::desc();
}

// At most one test can match, as each asks for one exact class, so their order does not matter. A
// new class needs a test here as well as its writer.
std::optional<EntityKind> KindOf(const AcDbEntity& entity)
{
    using namespace EntityTypeName;
    if (IsExactly<AcDbLine>(entity))
        return EntityKind{kLine, WriteAs<AcDbLine, WriteLine>};
    if (IsExactly<AcDbArc>(entity))
        return EntityKind{kArc, WriteAs<AcDbArc, WriteArc>};
    if (IsExactly<AcDbCircle>(entity))
        return EntityKind{kCircle, WriteAs<AcDbCircle, WriteCircle>};
    if (IsExactly<AcDbPolyline>(entity))
        return EntityKind{kLwPolyline, WriteAs<AcDbPolyline, WriteLwPolyline>};
    // This class has its own type name but the fields of AcDbPolyline, so it is cast to that base
    // and shares its writer.
    if (IsExactly<HostDerivedPolyline>(entity))
        return EntityKind{kDerivedLwPolyline, WriteAs<AcDbPolyline, WriteLwPolyline>};
    if (IsExactly<AcDb2dPolyline>(entity))
        return EntityKind{kPolyline2d, WriteAs<AcDb2dPolyline, WritePolyline2d>};
    if (IsExactly<AcDb3dPolyline>(entity))
        return EntityKind{kPolyline3d, WriteAs<AcDb3dPolyline, WritePolyline3d>};
    // The class test has to come first, because the cast that isNull() needs is valid only after
    // it.
    if (IsExactly<AcDbSpline>(entity) && !static_cast<const AcDbSpline&>(entity).isNull())
        return EntityKind{kSpline, WriteAs<AcDbSpline, WriteSpline>};
    if (IsExactly<AcDbEllipse>(entity))
        return EntityKind{kEllipse, WriteAs<AcDbEllipse, WriteEllipse>};
    if (IsExactly<AcDbText>(entity))
        return EntityKind{kText, WriteAs<AcDbText, WriteText>};
    return std::nullopt;
}

} // namespace

bool WriteEntity(const AcDbEntity& entity, const RecordNames& names, JsonWriter& w)
{
    // The kind is settled before the object is begun, so an unknown class leaves no half-written
    // record behind.
    const auto kind = KindOf(entity);
    if (!kind)
        return false;
    w.beginObject();
    Common(w, kind->type, entity, names);
    kind->write(entity, w);
    w.endObject();
    return true;
}

} // namespace drawing
