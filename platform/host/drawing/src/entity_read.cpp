// Entity readers of the drawing file, one per entity type; each checks what
// the host's constructors would silently accept but a user surely did not
// mean (a zero radius, a knot vector of the wrong length).
#include "entity_read.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "drawing_format.h"
#include "host/db_curves.h"
#include "host/tolerances.h"

namespace drawing {
namespace {

// Builds one host entity from one JSON object and stops with a message naming the place and field
// when a value is unfit. ReadEntity looks the type up in the table of Readers, notes the handle,
// lets the chosen reader make the entity from its geometry fields, and then applies the properties
// common to all types. Readers take their values from the JsonFields they are given, while
// vertices written as objects and the two spline forms open a JsonFields of their own. Each
// JsonFields made here is finished after its last field has been read.
constexpr double kFullTurn = 6.28318530717958647692;
// Upper limit of the degree for both spline forms.
constexpr int kMostSplineDegree = 25;
// Normal of an entity that gives none, so that it lies parallel to the world's XY plane.
const AcGeVector3d kZAxis(0.0, 0.0, 1.0);

// Messages count from 1 while the loops count from 0: index 0 is reported as vertex 1.
std::string Ordinal(std::size_t index) { return std::to_string(index + 1); }

// Needs record.entity to be set already, so it runs after the type's reader. Layer and linetype
// are kept as names in the record and are not looked up here. A missing name takes its default,
// but an empty one is an error.
void ReadCommonProperties(JsonFields& fields, EntityRecord& record)
{
    record.layer = fields.wideText("layer", L"0");
    if (record.layer.empty())
        fields.fail("layer", "must name a layer, not be empty");
    record.linetype = fields.wideText("linetype", L"ByLayer");
    if (record.linetype.empty())
        fields.fail("linetype", "must name a linetype, not be empty");
    AcDbEntity& entity = *record.entity;
    // Without the field the entity keeps the colour it was constructed with; the same holds for
    // the lineweight below. The dereference of color relies on fail not returning.
    if (const Json* value = fields.find("color")) {
        const auto color = ColorFromJson(*value);
        if (!color)
            fields.fail("color", "must be \"ByLayer\", \"ByBlock\", a colour index 1 to 255 or \"#RRGGBB\", not " +
                                     Describe(*value));
        entity.setColor(*color);
    }
    if (const Json* value = fields.find("lineweight")) {
        const auto weight = LineWeightFromJson(*value);
        if (!weight)
            fields.fail("lineweight",
                        "must be \"ByLayer\", \"ByBlock\", \"Default\" or a standard lineweight in hundredths "
                        "of a millimetre (0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, "
                        "106, 120, 140, 158, 200, 211), not " +
                            Describe(*value));
        entity.setLineWeight(*weight);
    }
    // Set even when the field is missing, then to 1.
    entity.setLinetypeScale(fields.positive("linetypeScale", 1.0));
}

// Zero is a valid width and also the default, which is why this does not use positive().
double ReadWidth(JsonFields& fields, const char* key)
{
    const double width = fields.number(key, 0.0);
    if (width < 0.0)
        fields.fail(key, "must not be negative");
    return width;
}

std::unique_ptr<AcDbEntity> ReadLine(JsonFields& f)
{
    auto line = std::make_unique<AcDbLine>(f.point3d("start"), f.point3d("end"));
    line->setNormal(f.direction("normal", kZAxis));
    line->setThickness(f.number("thickness", 0.0));
    return line;
}

std::unique_ptr<AcDbEntity> ReadCircle(JsonFields& f)
{
    // Centre and radius are read into locals first, so they are read in this order; C++ leaves the
    // order of arguments within one call open.
    const AcGePoint3d center = f.point3d("center");
    const double radius = f.positive("radius");
    auto circle = std::make_unique<AcDbCircle>(center, f.direction("normal", kZAxis), radius);
    circle->setThickness(f.number("thickness", 0.0));
    return circle;
}

std::unique_ptr<AcDbEntity> ReadArc(JsonFields& f)
{
    const AcGePoint3d center = f.point3d("center");
    const double radius = f.positive("radius");
    // No order is asked of the two angles: an end at or below the start is passed on as it is, and
    // EntityOutline adds full turns to it when it samples the arc.
    const double start = f.number("startAngle");
    const double end = f.number("endAngle");
    auto arc = std::make_unique<AcDbArc>(center, f.direction("normal", kZAxis), radius, start, end);
    arc->setThickness(f.number("thickness", 0.0));
    return arc;
}

// A lightweight polyline vertex: [x, y] or {"point": [x, y], "bulge", "startWidth", "endWidth"}.
AcDbPolyline::Vertex ReadLwVertex(const Json& value, const std::string& file, const std::string& where)
{
    AcDbPolyline::Vertex vertex;
    if (value.is_array()) {
        // Exactly two numbers are taken, so a point with a z is refused here. The short form
        // leaves bulge and widths as a new Vertex has them.
        if (value.size() != 2)
            Fail(file, where, "must be a point [x, y] or a vertex {\"point\": [x, y], ...}, not " + Describe(value));
        vertex.point = {NumberOf(value[0], file, where, "x"), NumberOf(value[1], file, where, "y")};
        return vertex;
    }
    JsonFields f(value, file, where);
    vertex.point = f.point2d("point");
    vertex.bulge = f.number("bulge", 0.0);
    vertex.startWidth = ReadWidth(f, "startWidth");
    vertex.endWidth = ReadWidth(f, "endWidth");
    f.finish();
    return vertex;
}

// A bulge gives the arc from its vertex to the next; the arc's radius and
// its height over the chord must stay within the largest magnitude too (a
// bulge of 1e100 on a chord of 1 reaches 5e99 from it).
void CheckBulgeArcs(const JsonFields& f, const std::vector<AcGePoint2d>& points, const std::vector<double>& bulges,
                    bool closed)
{
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double b = std::fabs(bulges[i]);
        // A bulge the kernel takes for a straight segment has no arc.
        if (b < HostTol::kStraightBulge || (i + 1 == n && !closed))
            continue;
        // The remainder leads from the last vertex back to the first when the polyline is closed.
        const double chord = points[i].distanceTo(points[(i + 1) % n]);
        const double height = chord * 0.5 * b;
        // A chord of 4 with bulge 0.5 has height 4 * 0.5 * 0.5 = 1 and radius 4 * 0.25 * (0.5 + 2)
        // = 2.5. Both are needed: a large bulge makes the height grow, a very small one the
        // radius.
        const double radius = chord * 0.25 * (b + 1.0 / b);
        // Written as a negated "within", so that a result that is not a number fails as well.
        if (!(height <= kLargestMagnitude && radius <= kLargestMagnitude))
            Fail(f.file(), f.where() + ", vertex " + Ordinal(i),
                 "field \"bulge\" " + Describe(Json(bulges[i])) + " makes an arc to the next vertex beyond the largest "
                 "magnitude a drawing holds (" + kLargestMagnitudeText + ")");
    }
}

// A template because two entity types share the same fields and setters and differ just in the
// class that is made.
template <typename Polyline>
std::unique_ptr<AcDbEntity> ReadLwPolyline(JsonFields& f)
{
    auto polyline = std::make_unique<Polyline>();
    polyline->setNormal(f.direction("normal", kZAxis));
    polyline->setElevation(f.number("elevation", 0.0));
    polyline->setThickness(f.number("thickness", 0.0));
    const Json& vertices = f.array("vertices", /*required=*/true);
    std::vector<AcGePoint2d> points;
    std::vector<double> bulges;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const auto v = ReadLwVertex(vertices[i], f.file(), f.where() + ", vertex " + Ordinal(i));
        const auto index = static_cast<unsigned int>(i);
        polyline->addVertexAt(index, v.point, v.bulge, v.startWidth, v.endWidth);
        points.push_back(v.point);
        bulges.push_back(v.bulge);
    }
    const bool closed = f.boolean("closed", false);
    // Must wait until closed is known, since that decides whether the last bulge makes an arc.
    CheckBulgeArcs(f, points, bulges, closed);
    polyline->setClosed(closed);
    // Asks for the field first because ReadWidth gives 0 for a missing one, which would then be
    // set as a real constant width of 0. It is applied once the vertices are in.
    if (f.find("constantWidth")) {
        const double width = ReadWidth(f, "constantWidth");
        polyline->setConstantWidth(width);
    }
    return polyline;
}

std::unique_ptr<AcDb2dVertex> Read2dVertex(const Json& value, const std::string& file, const std::string& where)
{
    // A plain array is a vertex position with no bulge, widths or type stated; those stay as the
    // one-argument constructor leaves them.
    if (value.is_array())
        return std::make_unique<AcDb2dVertex>(Point3dOf(value, file, where, "the vertex"));
    JsonFields f(value, file, where);
    auto vertex = std::make_unique<AcDb2dVertex>(f.point3d("position"), f.number("bulge", 0.0),
                                                 ReadWidth(f, "startWidth"), ReadWidth(f, "endWidth"));
    // The default is passed as a name, so a missing type goes through the same lookup as a written
    // one. polyType in ReadPolyline2d works the same way.
    const std::string type = f.text("type", VertexTypeName(AcDb::k2dVertex));
    const auto vertexType = VertexTypeFromName(type);
    if (!vertexType)
        f.fail("type", "must be \"vertex\", \"splineControl\", \"splineFit\" or \"curveFit\", not \"" + type + "\"");
    vertex->setVertexType(*vertexType);
    f.finish();
    return vertex;
}

std::unique_ptr<AcDbEntity> ReadPolyline2d(JsonFields& f)
{
    auto polyline = std::make_unique<AcDb2dPolyline>();
    const std::string type = f.text("polyType", PolyTypeName(AcDb::k2dSimplePoly));
    const auto polyType = PolyTypeFromName(type);
    if (!polyType)
        f.fail("polyType", "must be \"simple\", \"fitCurve\", \"quadSpline\" or \"cubicSpline\", not \"" + type + "\"");
    polyline->setPolyType(*polyType);
    polyline->setNormal(f.direction("normal", kZAxis));
    polyline->setElevation(f.number("elevation", 0.0));
    polyline->setThickness(f.number("thickness", 0.0));
    const bool closed = f.boolean("closed", false);
    polyline->setClosed(closed);
    const Json& vertices = f.array("vertices", /*required=*/true);
    std::vector<AcGePoint2d> points;
    std::vector<double> bulges;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        auto vertex = Read2dVertex(vertices[i], f.file(), f.where() + ", vertex " + Ordinal(i));
        // Position and bulge are copied before release() below, after which vertex is empty. The z
        // is left out because bulges lie in the polyline's plane.
        points.emplace_back(vertex->position().x, vertex->position().y);
        bulges.push_back(vertex->bulge());
        // The polyline takes over the vertex from here on.
        polyline->appendVertex(vertex.release());
    }
    CheckBulgeArcs(f, points, bulges, closed);
    return polyline;
}

// The vertices are bare points without bulges, so there is no arc check. This function sets no
// least number of vertices.
std::unique_ptr<AcDbEntity> ReadPolyline3d(JsonFields& f)
{
    AcGePoint3dArray points;
    const Json& vertices = f.array("vertices", /*required=*/true);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        points.append(Point3dOf(vertices[i], f.file(), f.where(), "vertex " + Ordinal(i)));
    return std::make_unique<AcDb3dPolyline>(points, f.boolean("closed", false));
}

AcGePoint3dArray ReadPoints(JsonFields& f, const char* key)
{
    AcGePoint3dArray points;
    const Json& list = f.array(key, /*required=*/true);
    for (std::size_t i = 0; i < list.size(); ++i)
        points.append(Point3dOf(list[i], f.file(), f.where(), "point " + Ordinal(i) + " of field \"" + key + "\""));
    return points;
}

// The caller decides whether the list may be missing: knots must be there, weights need not be.
AcGeDoubleArray ReadNumbers(JsonFields& f, const char* key, bool required)
{
    AcGeDoubleArray numbers;
    const Json& list = f.array(key, required);
    for (std::size_t i = 0; i < list.size(); ++i)
        numbers.append(NumberOf(list[i], f.file(), f.where(), "number " + Ordinal(i) + " of field \"" + key + "\""));
    return numbers;
}

// A missing tolerance is 0, and 0 may also be written; just negative values are refused.
double ReadTolerance(JsonFields& f, const char* key)
{
    const double tolerance = f.number(key, 0.0);
    if (tolerance < 0.0)
        f.fail(key, "must not be negative");
    return tolerance;
}

// Checks go from cheap to costly: the count of points and single fields first, then the kernel's
// own rules, then the making of the curve. The degree is not part of the rule check, so beyond its
// range of 1 to 25 it is judged by setFitData alone.
std::unique_ptr<AcDbEntity> ReadFitSpline(const Json& value, const std::string& file, const std::string& where)
{
    JsonFields f(value, file, where);
    const AcGePoint3dArray points = ReadPoints(f, "points");
    if (points.length() < 2)
        f.fail("points", "must hold at least 2 fit points");
    const int degree = f.integer("degree", 1, kMostSplineDegree, 3);
    const double tolerance = ReadTolerance(f, "fitTolerance");
    const AcGeVector3d startTangent = f.vector3d("startTangent", AcGeVector3d());
    const AcGeVector3d endTangent = f.vector3d("endTangent", AcGeVector3d());
    f.finish();
    // fitDataProblem returns the broken rule as text, or null when there is none, which gives a
    // clearer message than the bare status number further down.
    if (const char* rule = AcDbSpline::fitDataProblem(points, tolerance, startTangent, endTangent))
        f.failHere(std::string("the fit data breaks a rule of the curve kernel: ") + rule);
    auto spline = std::make_unique<AcDbSpline>();
    const Acad::ErrorStatus es = spline->setFitData(points, degree, tolerance, startTangent, endTangent);
    if (es != Acad::eOk)
        f.failHere("the curve kernel makes no curve of the fit data (status " + std::to_string(es) + ")");
    return spline;
}

std::unique_ptr<AcDbEntity> ReadNurbsSpline(const Json& value, const std::string& file, const std::string& where)
{
    JsonFields f(value, file, where);
    // Unlike in the fit form, the degree has no default here, because the number of knots depends
    // on it.
    const int degree = f.integer("degree", 1, kMostSplineDegree);
    const bool rational = f.boolean("rational", false);
    const bool closed = f.boolean("closed", false);
    const bool periodic = f.boolean("periodic", false);
    const AcGePoint3dArray points = ReadPoints(f, "controlPoints");
    const AcGeDoubleArray knots = ReadNumbers(f, "knots", /*required=*/true);
    const AcGeDoubleArray weights = ReadNumbers(f, "weights", /*required=*/false);
    const double pointTolerance = ReadTolerance(f, "controlPointTolerance");
    const double knotTolerance = ReadTolerance(f, "knotTolerance");
    f.finish();

    const int count = points.length();
    // A cubic needs at least 4 control points. With that settled, 4 points of degree 3 call for 4
    // + 3 + 1 = 8 knots, such as 0 0 0 0 1 1 1 1.
    if (count < degree + 1)
        f.fail("controlPoints", "must hold at least degree + 1 = " + std::to_string(degree + 1) + " points, not " +
                                    std::to_string(count));
    // A periodic spline comes with its control points wrapped, so it has as many knots.
    if (knots.length() != count + degree + 1)
        f.fail("knots", "must hold control points + degree + 1 = " + std::to_string(count + degree + 1) +
                            " numbers, not " + std::to_string(knots.length()));
    // Equal neighbours are allowed, since repeated knots are normal at the ends of a curve.
    for (int i = 1; i < knots.length(); ++i)
        if (knots[i] < knots[i - 1])
            f.fail("knots", "must not decrease (number " + std::to_string(i + 1) + " is below the one before)");
    // Knots that are all equal pass the order check above but leave no parameter range to run
    // through.
    if (knots.length() > 0 && !(knots.last() > knots.first()))
        f.fail("knots", "must span a range: the last knot must be above the first");
    if (rational && weights.length() != count)
        f.fail("weights", "must hold one weight per control point (" + std::to_string(count) + ") for a rational spline");
    // A spline that is not rational may still bring weights, but then one for each control point;
    // a partial list is refused.
    if (!rational && weights.length() != 0 && weights.length() != count)
        f.fail("weights", "must be empty or hold one weight per control point (" + std::to_string(count) + ")");
    // Applies to weights given for a spline that is not rational too. The negated comparison also
    // catches a value that is not a number.
    for (int i = 0; i < weights.length(); ++i)
        if (!(weights[i] > 0.0))
            f.fail("weights", "must all be above 0 (number " + std::to_string(i + 1) + " is not)");
    // Comes after the checks above, so the lists already match in length when the kernel's rules
    // are applied.
    if (const char* rule = AcDbSpline::nurbsDataProblem(degree, rational, points, knots, weights))
        f.failHere(std::string("the NURBS data breaks a rule of the curve kernel: ") + rule);
    auto spline = std::make_unique<AcDbSpline>();
    const Acad::ErrorStatus es = spline->setNurbsData(degree, rational, closed, periodic, points, knots, weights,
                                                      pointTolerance, knotTolerance);
    if (es != Acad::eOk)
        f.failHere("the curve kernel makes no curve of the NURBS data (status " + std::to_string(es) + ")");
    return spline;
}

std::unique_ptr<AcDbEntity> ReadSpline(JsonFields& f)
{
    const Json* fit = f.find("fit");
    const Json* nurbs = f.find("nurbs");
    // True when both fields are missing and when both are there. After it exactly one pointer is
    // set, so nurbs can be dereferenced below without a test of its own.
    if ((fit == nullptr) == (nurbs == nullptr))
        f.failHere("a spline needs exactly one of the fields \"fit\" (fit points) and \"nurbs\" (control points)");
    // The field's name is added to the place, so an error inside the nested object points to the
    // form it is in.
    if (fit)
        return ReadFitSpline(*fit, f.file(), f.where() + ", field \"fit\"");
    return ReadNurbsSpline(*nurbs, f.file(), f.where() + ", field \"nurbs\"");
}

std::unique_ptr<AcDbEntity> ReadEllipse(JsonFields& f)
{
    const AcGePoint3d center = f.point3d("center");
    const AcGeVector3d normal = f.direction("normal", kZAxis);
    // The major axis is a length too, so it keeps to the largest magnitude.
    const AcGeVector3d major = f.point3d("majorAxis").asVector();
    // Must come before normal() below, as a zero vector has no direction to normalise.
    if (major.isZeroLength())
        f.fail("majorAxis", "must not be the zero vector");
    // Between unit vectors the dot product is the cosine of their angle, 0 when perpendicular, so
    // the limit does not depend on the ellipse's size. abs covers leaning to either side.
    if (std::abs(major.normal().dotProduct(normal.normal())) > AcGeContext::gTol.equalVector())
        f.fail("majorAxis", "must be perpendicular to the normal");
    const double ratio = f.positive("radiusRatio");
    if (ratio > 1.0)
        f.fail("radiusRatio", "must not be above 1 (the major axis is the longer one)");
    // Without angles the ellipse is a whole one, from 0 to a full turn.
    const double start = f.number("startAngle", 0.0);
    const double end = f.number("endAngle", kFullTurn);
    // The normal is passed as a unit vector, but major keeps its length, because that length is
    // the major radius.
    return std::make_unique<AcDbEllipse>(center, normal.normal(), major, ratio, start, end);
}

std::unique_ptr<AcDbEntity> ReadText(JsonFields& f)
{
    const AcGePoint3d position = f.point3d("position");
    const std::wstring text = f.wideText("text");
    return std::make_unique<AcDbText>(position, text.c_str(), f.positive("height", 1.0));
}

using Reader = std::function<std::unique_ptr<AcDbEntity>(JsonFields&)>;

// The one list of types: an entry added here is found by ReadEntity and named by TypeList. The map
// is built on the first call and lives until the program ends, which record.type depends on.
const std::map<std::string, Reader>& Readers()
{
    static const std::map<std::string, Reader> readers = {
        {EntityTypeName::kLine, ReadLine},
        {EntityTypeName::kArc, ReadArc},
        {EntityTypeName::kCircle, ReadCircle},
        {EntityTypeName::kLwPolyline, ReadLwPolyline<AcDbPolyline>},
        {EntityTypeName::kDerivedLwPolyline, ReadLwPolyline<HostDerivedPolyline>},
        {EntityTypeName::kPolyline2d, ReadPolyline2d},
        {EntityTypeName::kPolyline3d, ReadPolyline3d},
        {EntityTypeName::kSpline, ReadSpline},
        {EntityTypeName::kEllipse, ReadEllipse},
        {EntityTypeName::kText, ReadText},
    };
    return readers;
}

// The opening quote comes with a comma for each entry but the first, so entries a and b give "a",
// "b" in the map's sorted order.
std::string TypeList()
{
    std::string list;
    for (const auto& entry : Readers())
        list += (list.empty() ? "\"" : ", \"") + entry.first + "\"";
    return list;
}

} // namespace

EntityRecord ReadEntity(const Json& value, const std::string& file, const std::string& where)
{
    JsonFields f(value, file, where);
    EntityRecord record;
    const std::string type = f.text("type");
    const auto reader = Readers().find(type);
    if (reader == Readers().end())
        f.fail("type", "\"" + type + "\" is not an entity type; the types are " + TypeList());
    // Points into the key of the static map, not into the local type, whose text is gone when this
    // function returns.
    record.type = reader->first.c_str();
    if (const Json* handle = f.find("handle")) {
        // The test for a string comes first, since get<std::string>() throws the JSON library's
        // own error on other kinds of value. Without the field, record.handle stays empty.
        if (!handle->is_string() || !ParseHandle(handle->get<std::string>()))
            f.fail("handle", "must be a hexadecimal text such as \"2A\" (not zero), not " + Describe(*handle));
        record.handle = ParseHandle(handle->get<std::string>());
    }
    // Done before the reader runs, so that errors in the geometry and common properties name the
    // type and handle as well as the place.
    f.setWhere(EntityPlace(where, record.type, record.handle));
    record.entity = reader->second(f);
    // The conversion to std::string compares the text; two plain char pointers would be compared
    // by address. The record notes one extra handle per vertex, as the vertices of this type are
    // objects of their own.
    if (record.type == std::string(EntityTypeName::kPolyline2d))
        record.extraHandles = f.array("vertices", /*required=*/true).size();
    ReadCommonProperties(f, record);
    f.finish();
    return record;
}

// Place "entity 3" and type "line" give "entity 3 (line)"; a handle is added inside the brackets
// after a comma.
std::string EntityPlace(const std::string& where, const char* type, const std::optional<Adesk::UInt64>& handle)
{
    std::string named = where + " (" + type;
    if (handle)
        named += ", handle " + HandleText(*handle);
    return named + ")";
}

} // namespace drawing
