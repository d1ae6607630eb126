// The drawing fixture of the engine's tests. See drawing_fixture.h.
#include "drawing_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

#include "drawing/model_space.h"

namespace {

// Turns short shape texts into drawing entities and back, and gives each test a database to work
// in. Parse splits a text into a name and groups of numbers, MakeShape builds the entity from
// them, and Describe writes an entity out again, so that tests can compare strings. SetUp makes
// db_ the host's working database, the other fixture methods add, erase and read entities in it,
// and TearDown expects no object to be left open. The methods that read the drawing open one
// entity by id, use it and close it before they go on to the next.
constexpr double kPi = 3.14159265358979323846;

// Rounds to four decimals before printing, so that tiny differences in calculated coordinates do
// not change a description: 1.23456 gives "1.2346" and 2.00001 gives "2". The format drops
// trailing zeros and keeps at most ten significant digits.
std::string Num(double v)
{
    double r = std::round(v * 1e4) / 1e4;
    // A value such as -0.00003 rounds to negative zero, which compares equal to 0.0 and would
    // otherwise print with its sign.
    if (r == 0.0)
        r = 0.0; // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", r);
    return buf;
}

std::string Pt(const AcGePoint3d& p, bool withZ)
{
    std::string s = Num(p.x) + " " + Num(p.y);
    if (withZ)
        s += " " + Num(p.z);
    return s;
}

// "NAME(a b, c d, e)" -> NAME and the comma-separated groups of numbers.
void Parse(const std::string& text, std::string& name, std::vector<std::vector<double>>& groups)
{
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        throw std::invalid_argument("shape: " + text);
    name = text.substr(0, open);
    std::stringstream body(text.substr(open + 1, close - open - 1));
    std::string group;
    // An empty body yields no group at all, so "PLINE()" makes a polyline without vertices. Spaces
    // after a comma do no harm, because reading a number skips them.
    while (std::getline(body, group, ',')) {
        std::stringstream nums(group);
        std::vector<double> values;
        double v;
        while (nums >> v)
            values.push_back(v);
        groups.push_back(values);
    }
}

// The third number is z and may be left out, which puts the point at z 0. A group of fewer than
// two numbers throws.
AcGePoint3d P3(const std::vector<double>& g)
{
    if (g.size() < 2)
        throw std::invalid_argument("point");
    return {g[0], g[1], g.size() > 2 ? g[2] : 0.0};
}

} // namespace

// The name selects the class, and the groups are read by position. A missing group or number
// throws, through at() or P3, so a mistyped shape stops the test instead of making a wrong entity.
std::unique_ptr<AcDbEntity> MakeShape(const std::string& text)
{
    std::string name;
    std::vector<std::vector<double>> g;
    Parse(text, name, g);
    if (name == "LINE")
        return std::make_unique<AcDbLine>(P3(g.at(0)), P3(g.at(1)));
    if (name == "CIRCLE")
        return std::make_unique<AcDbCircle>(P3(g.at(0)), AcGeVector3d::kZAxis, g.at(1).at(0));
    // Angles are written in degrees but the arc takes radians: 90 becomes 90 * kPi / 180, about
    // 1.5708. Describe converts them back.
    if (name == "ARC")
        return std::make_unique<AcDbArc>(P3(g.at(0)), AcGeVector3d::kZAxis, g.at(1).at(0), g.at(2).at(0) * kPi / 180,
                                         g.at(3).at(0) * kPi / 180);
    if (name == "PLINE" || name == "CPLINE") {
        auto pl = std::make_unique<AcDbPolyline>();
        // Here the third number of a group is the bulge of the segment that starts at the vertex,
        // not a z. A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle
        // and 0 a straight segment.
        for (unsigned i = 0; i < g.size(); ++i)
            pl->addVertexAt(i, AcGePoint2d(g[i].at(0), g[i].at(1)), g[i].size() > 2 ? g[i][2] : 0.0);
        pl->setClosed(name == "CPLINE");
        return pl;
    }
    if (name == "SPLINE") {
        AcGePoint3dArray fit;
        for (const auto& p : g)
            fit.append(P3(p));
        // The arguments after the points are two zero tangents, order 4 (degree 3) and a fit
        // tolerance of 0.
        return std::make_unique<AcDbSpline>(fit, AcGeVector3d(), AcGeVector3d(), 4, 0.0);
    }
    if (name == "POLY2D") {
        auto pl = std::make_unique<AcDb2dPolyline>();
        for (const auto& p : g)
            pl->appendVertex(new AcDb2dVertex(P3(p)));
        return pl;
    }
    throw std::invalid_argument("shape: " + text);
}

// Lines, circles, arcs and lightweight polylines are matched by their exact class and written in
// the syntax MakeShape reads. Other curves get a shorter form, and anything else gives "?".
std::string Describe(const AcDbEntity* e)
{
    if (e->isA() == AcDbLine::desc()) {
        const auto* l = static_cast<const AcDbLine*>(e);
        // If either end has a z, both are written with one, as in "LINE(1 2 0, 4 5 6)".
        const bool z = l->startPoint().z != 0.0 || l->endPoint().z != 0.0;
        return "LINE(" + Pt(l->startPoint(), z) + ", " + Pt(l->endPoint(), z) + ")";
    }
    if (e->isA() == AcDbCircle::desc()) {
        const auto* c = static_cast<const AcDbCircle*>(e);
        return "CIRCLE(" + Pt(c->center(), c->center().z != 0.0) + ", " + Num(c->radius()) + ")";
    }
    if (e->isA() == AcDbArc::desc()) {
        const auto* a = static_cast<const AcDbArc*>(e);
        return "ARC(" + Pt(a->center(), a->center().z != 0.0) + ", " + Num(a->radius()) + ", " +
               Num(a->startAngle() * 180 / kPi) + ", " + Num(a->endAngle() * 180 / kPi) + ")";
    }
    if (e->isA() == AcDbPolyline::desc()) {
        const auto* p = static_cast<const AcDbPolyline*>(e);
        std::string s = p->isClosed() ? "CPLINE(" : "PLINE(";
        for (unsigned i = 0; i < p->numVerts(); ++i) {
            AcGePoint2d v;
            double b = 0.0;
            p->getPointAt(i, v);
            p->getBulgeAt(i, b);
            s += (i ? ", " : "") + Num(v.x) + " " + Num(v.y);
            // Uses the same rounding as Num, so a bulge of 0.00003 counts as straight and is left
            // out instead of being printed as 0.
            if (std::round(b * 1e4) != 0.0)
                s += " " + Num(b);
        }
        return s + ")";
    }
    // Has to follow the exact checks, since lines, circles, arcs and polylines are curves too and
    // would end up here. The result carries the class name and the two ends without z, as in
    // "AcDbSpline(0 0 -> 6 0)", and MakeShape does not accept it.
    if (e->isKindOf(AcDbCurve::desc())) {
        const auto* c = static_cast<const AcDbCurve*>(e);
        AcGePoint3d a, b;
        c->getStartPoint(a);
        c->getEndPoint(b);
        const std::wstring wide = e->isA()->name();
        // Narrows character by character, which is enough for class names in plain ASCII.
        return std::string(wide.begin(), wide.end()) + "(" + Pt(a, false) + " -> " + Pt(b, false) + ")";
    }
    return "?";
}

// The order is that of strings, not of numbers: "LINE(10 0, 11 0)" comes before "LINE(2 0, 3 0)".
// Lists compared with Drawing need the same order.
std::vector<std::string> Sorted(std::vector<std::string> items)
{
    std::sort(items.begin(), items.end());
    return items;
}

void DrawingTest::SetUp()
{
    TestHost::reset();
#ifdef _WIN32
    // Real message boxes: closed (and recorded) as soon as they appear.
    TestHost::startClosingMessageBoxes(std::chrono::milliseconds(0));
#endif
    db_ = std::make_unique<AcDbDatabase>();
    // The host gets a plain pointer while db_ stays the owner, so the pointer has to be taken back
    // before db_ is destroyed or replaced.
    TestHost::setWorkingDatabase(db_.get());
    texts_ = std::make_unique<CTextTable>();
}

void DrawingTest::TearDown()
{
    // Both checks come before the clean-up, while the host and the database are still as the test
    // left them.
    EXPECT_EQ(TestHost::violations(), std::vector<std::wstring>{});
    // An open without its matching close, in a test or in the code it runs, shows up here.
    EXPECT_EQ(db_->openObjectCount(), 0);
#ifdef _WIN32
    TestHost::stopClosingMessageBoxes();
#endif
    TestHost::reset();
    texts_.reset();
    // Detaches the database first, so that the host is not left with a pointer to a destroyed one.
    TestHost::setWorkingDatabase(nullptr);
    db_.reset();
}

// The shape is built before the drawing is touched, so a text that throws adds nothing. The
// unique_ptr owns the entity until release() hands it to AddEntity.
AcDbObjectId DrawingTest::Add(const std::string& shape, AcDbObjectId layer)
{
    std::unique_ptr<AcDbEntity> entity = MakeShape(shape);
    if (!layer.isNull())
        entity->setLayer(layer);
    return AddEntity(entity.release());
}

AcDbObjectId DrawingTest::AddEntity(AcDbEntity* entity, AcDbObjectId block)
{
    // The test changes the drawing like any other client: under a lock.
    AcAxDocLock lock(db_.get());
    AcDbBlockTableRecord* btr = nullptr;
    EXPECT_EQ(acdbOpenObject(btr, block.isNull() ? db_->modelSpaceId() : block, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(btr->appendAcDbEntity(id, entity), Acad::eOk);
    // Appending leaves the new entity open, so it is closed here together with the block's record.
    // Callers go on with the returned id, not with their old pointer.
    entity->close();
    btr->close();
    return id;
}

// An id that does not open for writing is passed over without failing the test.
void DrawingTest::Erase(AcDbObjectId id)
{
    AcAxDocLock lock(db_.get());
    AcDbObject* o = nullptr;
    if (acdbOpenAcDbObject(o, id, AcDb::kForWrite) == Acad::eOk) {
        o->erase();
        o->close();
    }
}

AcDbObjectId DrawingTest::AddLayer(const std::wstring& name, bool frozen, bool locked, bool off)
{
    auto* layer = new AcDbLayerTableRecord();
    layer->setName(name.c_str());
    layer->setIsFrozen(frozen);
    layer->setIsLocked(locked);
    layer->setIsOff(off);
    AcAxDocLock lock(db_.get());
    AcDbObjectId id;
    EXPECT_EQ(db_->addSymbolTableRecord(id, layer), Acad::eOk);
    layer->close();
    return id;
}

// Clears the working database before the old one is destroyed by the assignment. Ids taken from
// the old drawing must not be used afterwards.
void DrawingTest::NewDrawing()
{
    TestHost::setWorkingDatabase(nullptr);
    db_ = std::make_unique<AcDbDatabase>();
    TestHost::setWorkingDatabase(db_.get());
}

// The distance along a curve at its end parameter is its whole length: "LINE(0 0, 3 4)" adds 5.
// Entities that do not open as a curve, such as texts, are skipped.
double DrawingTest::TotalLength() const
{
    double total = 0.0;
    for (const AcDbObjectId& id : LiveIds()) {
        AcDbCurve* c = nullptr;
        if (acdbOpenObject(c, id, AcDb::kForRead) != Acad::eOk)
            continue;
        double end = 0, length = 0;
        c->getEndParam(end);
        c->getDistAtParam(end, length);
        total += length;
        c->close();
    }
    return total;
}

// The map sorts by class name, so the result has a fixed order whatever order the entities were
// added in, for example "AcDbArc:2" before "AcDbLine:1".
std::vector<std::string> DrawingTest::ClassCounts() const
{
    std::map<std::string, int> counts;
    for (const AcDbObjectId& id : LiveIds()) {
        AcDbObject* o = nullptr;
        if (acdbOpenAcDbObject(o, id, AcDb::kForRead) != Acad::eOk)
            continue;
        const std::wstring wide = o->isA()->name();
        ++counts[std::string(wide.begin(), wide.end())];
        o->close();
    }
    std::vector<std::string> out;
    for (const auto& [name, n] : counts)
        out.push_back(name + ":" + std::to_string(n));
    return out;
}

std::vector<AcDbObjectId> DrawingTest::LiveIds() const { return ModelSpaceEntities(*db_); }

// Sorting makes the result independent of the append order. Duplicates stay, so two equal lines
// give two equal entries.
std::vector<std::string> DrawingTest::Drawing() const
{
    std::vector<std::string> out;
    for (const AcDbObjectId& id : LiveIds()) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk)
            continue;
        out.push_back(Describe(e));
        e->close();
    }
    return Sorted(out);
}

// Samples each shape at 41 evenly spaced parameters, both ends included; "LINE(0 0, 40 0)" is
// tested at every whole x from 0 to 40. Each sample may lie on a different entity, so a curve cut
// into pieces still counts as covered. Extra entities in the drawing are not noticed.
bool DrawingTest::Covers(const std::vector<std::string>& shapes) const
{
    const std::vector<AcDbObjectId> live = LiveIds();
    for (const std::string& shape : shapes) {
        std::unique_ptr<AcDbEntity> e = MakeShape(shape);
        // The cast holds because every class MakeShape can return is a curve.
        const auto* curve = static_cast<const AcDbCurve*>(e.get());
        double s = 0, t = 0;
        curve->getStartParam(s);
        curve->getEndParam(t);
        for (int k = 0; k <= 40; ++k) {
            AcGePoint3d p;
            curve->getPointAtParam(s + (t - s) * k / 40.0, p);
            bool found = false;
            for (const AcDbObjectId& id : live) {
                AcDbCurve* c = nullptr;
                if (acdbOpenObject(c, id, AcDb::kForRead) != Acad::eOk)
                    continue;
                double param = 0;
                // The call succeeds only for a point on the curve. The curve is closed before the
                // loop is left, or it would stay open and fail the check in TearDown.
                found = c->getParamAtPoint(p, param) == Acad::eOk;
                c->close();
                if (found)
                    break;
            }
            if (!found)
                return false;
        }
    }
    return true;
}

void DrawingTest::Select(CDivData& data, const std::vector<AcDbObjectId>& picks)
{
    // The picks have to be in place before SelectObjects runs, since it takes its selection from
    // the host.
    TestHost::pickObjects(picks);
    data.SelectObjects();
}

void DrawingTest::Break(const std::vector<AcDbObjectId>& picks)
{
    // A new state for each call, so that nothing carries over from an earlier break.
    CDivData data;
    Select(data, picks);
    data.BreakAll();
}

void DrawingTest::BreakShapes(const std::vector<std::string>& shapes)
{
    // All shapes are in the drawing before the break starts, and they go into it as one selection.
    std::vector<AcDbObjectId> ids;
    for (const std::string& s : shapes)
        ids.push_back(Add(s));
    Break(ids);
}
