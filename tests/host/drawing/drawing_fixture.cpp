// The every-class drawing of drawing_fixture.h.
#include "drawing_fixture.h"

#include <stdexcept>

#include "host/db_curves.h"
#include "host/db_symbols.h"

namespace drawing_test {
namespace {

// Turns a status into an exception, so a fixture step that fails stops the build with its name and
// status number. Otherwise a half-filled drawing would go on to the tests and fail there for
// unrelated reasons.
void Check(Acad::ErrorStatus es, const char* what)
{
    if (es != Acad::eOk)
        throw std::runtime_error(std::string("fixture: ") + what + " failed with status " + std::to_string(es));
}

// Sets the name and flags while the record is still new, then adds and closes it. The id returned
// is what entities use to refer to the layer.
AcDbObjectId AddLayer(AcDbDatabase& db, const wchar_t* name, bool frozen, bool locked, bool off)
{
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(name);
    layer->setIsFrozen(frozen);
    layer->setIsLocked(locked);
    layer->setIsOff(off);
    AcDbObjectId id;
    Check(db.addSymbolTableRecord(id, layer), "adding a layer");
    layer->close();
    return id;
}

// Takes the base class, so linetypes and blocks share it. It sets no handle: the record gets
// whichever is next, and a caller that needs a fixed one must set it first, as is done for "BOLT".
AcDbObjectId AddRecord(AcDbDatabase& db, AcDbSymbolTableRecord* record, const wchar_t* name)
{
    record->setName(name);
    AcDbObjectId id;
    Check(db.addSymbolTableRecord(id, record), "adding a record");
    record->close();
    return id;
}

// Gives the entity exactly the wanted handle by setting the next handle just before appending. The
// entity and the block are both closed again before it returns, so a caller that wants to change
// the entity later must reopen it by the id.
AcDbObjectId Append(AcDbDatabase& db, AcDbObjectId blockId, Adesk::UInt64 handle, AcDbEntity* entity)
{
    Check(db.setNextHandle(handle), "setting the next handle");
    AcDbBlockTableRecord* block = nullptr;
    Check(acdbOpenObject(block, blockId, AcDb::kForWrite), "opening a block");
    AcDbObjectId id;
    Check(block->appendAcDbEntity(id, entity), "appending an entity");
    entity->close();
    block->close();
    return id;
}

} // namespace

// Layers and the linetype come first because the entities refer to them by id. Entities then
// follow in rising order of handle.
void BuildEveryClass(AcDbDatabase& db)
{
    // Held until the function returns, so all the changes below are made under it.
    AcAxDocLock lock(&db);
    const AcDbObjectId dashed = AddRecord(db, new AcDbLinetypeTableRecord, L"DASHED");
    const AcDbObjectId outline = AddLayer(db, L"Outline", false, false, false);
    const AcDbObjectId frozen = AddLayer(db, L"Frozen", true, false, false);
    const AcDbObjectId locked = AddLayer(db, L"Locked", false, true, false);
    const AcDbObjectId hidden = AddLayer(db, L"Hidden", false, false, true);
    // Has two flags set where the three layers before it have one each, so flags that are swapped
    // or merged into a single state both show.
    const AcDbObjectId mixed = AddLayer(db, L"Mixed", false, true, true);
    const AcDbObjectId ms = db.modelSpaceId();

    auto* line = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4.5, -6, 3));
    line->setNormal(AcGeVector3d(0, 1, 0));
    line->setThickness(1.5);
    line->setLayer(outline);
    line->setLinetype(dashed);
    line->setColorIndex(1);
    line->setLineWeight(AcDb::kLnWt035);
    line->setLinetypeScale(2.5);
    Append(db, ms, kLine, line);

    auto* arc = new AcDbArc(AcGePoint3d(10, 0, 0), AcGeVector3d(0, 0, 1), 4.0, 0.25, 2.5);
    arc->setThickness(0.5);
    AcCmColor trueColor;
    // Three different bytes, so exchanged colour channels would show.
    trueColor.setRGB(0x10, 0x20, 0x30);
    arc->setColor(trueColor);
    arc->setLayer(frozen);
    Append(db, ms, kArc, arc);

    auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 5), AcGeVector3d(1, 0, 0), 2.0);
    circle->setColorIndex(0); // by block
    circle->setThickness(0.25);
    circle->setLineWeight(AcDb::kLnWtByBlock);
    circle->setLayer(locked);
    Append(db, ms, kCircle, circle);

    auto* lw = new AcDbPolyline;
    // After the point come bulge, start width and end width, all different here. The bulge is the
    // tangent of a quarter of the arc's angle, so -1 at the last vertex is a clockwise half
    // circle; as the polyline is closed, it runs from (10, 5) back to (0, 0).
    lw->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 0.25, 0.75);
    lw->addVertexAt(1, AcGePoint2d(10, 0), 0.0, 0.0, 0.0);
    lw->addVertexAt(2, AcGePoint2d(10, 5), -1.0, 1.0, 1.0);
    lw->setClosed(true);
    lw->setElevation(3.0);
    lw->setNormal(AcGeVector3d(0, 0, -1));
    lw->setThickness(2.0);
    lw->setLayer(hidden);
    lw->setLineWeight(AcDb::kLnWtByLwDefault);
    Append(db, ms, kLwPolyline, lw);

    auto* derived = new HostDerivedPolyline;
    derived->addVertexAt(0, AcGePoint2d(0, 20));
    derived->addVertexAt(1, AcGePoint2d(5, 25));
    derived->setLayer(mixed);
    Append(db, ms, kDerivedPolyline, derived);

    auto* p2d = new AcDb2dPolyline;
    p2d->setPolyType(AcDb::k2dCubicSplinePoly);
    const AcDb::Vertex2dType types[] = {AcDb::k2dVertex, AcDb::k2dSplineCtlVertex, AcDb::k2dSplineFitVertex,
                                        AcDb::k2dCurveFitVertex};
    for (int i = 0; i < 4; ++i) {
        // Each vertex has its own type and values: for i = 3 the point is (3, 9, 0), the bulge
        // 0.375, the start width 1.5 and the end width 0.75.
        auto* vertex = new AcDb2dVertex(AcGePoint3d(i, i * i, 0.0), 0.125 * i, 0.5 * i, 0.25 * i);
        vertex->setVertexType(types[i]);
        p2d->appendVertex(vertex);
    }
    p2d->setClosed(true);
    p2d->setElevation(-2.0);
    p2d->setNormal(AcGeVector3d(0, 1, 0));
    p2d->setThickness(0.75);
    // The vertices must be in the polyline by now, as they take the four handles after 0x105 when
    // it is appended.
    Append(db, ms, kPolyline2d, p2d);

    AcGePoint3dArray fitPoints{AcGePoint3d(0, 30, 0), AcGePoint3d(5, 35, 0), AcGePoint3d(10, 30, 0),
                               AcGePoint3d(15, 36, 0)};
    auto* fit = new AcDbSpline(fitPoints, AcGeVector3d(1, 0, 0), AcGeVector3d(0, -1, 0), 4, 0.5);
    Append(db, ms, kFitSpline, fit);

    AcGePoint3dArray control{AcGePoint3d(0, 40, 0), AcGePoint3d(5, 45, 1), AcGePoint3d(10, 40, 2),
                             AcGePoint3d(15, 45, 3)};
    // Seven knots for 4 control points of degree 2 (4 + 2 + 1); another control point needs one
    // more knot and one more weight.
    AcGeDoubleArray knots{0, 0, 0, 0.5, 1, 1, 1};
    AcGeDoubleArray weights{1, 2, 0.5, 1};
    auto* nurbs = new AcDbSpline(2, true, false, false, control, knots, weights, 0.25, 0.125);
    Append(db, ms, kNurbsSpline, nurbs);

    AcGePoint3dArray vertices{AcGePoint3d(0, 50, 0), AcGePoint3d(5, 55, 5), AcGePoint3d(10, 50, -5)};
    Append(db, ms, kPolyline3d, new AcDb3dPolyline(vertices, true));

    // A major axis of length 6 with ratio 0.5 gives a minor axis of 3, and the angles 0.5 to 3.0
    // leave the ellipse open.
    Append(db, ms, kEllipse,
           new AcDbEllipse(AcGePoint3d(20, 20, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(6, 0, 0), 0.5, 0.5, 3.0));

    // Mixes characters outside ASCII with quotes, which JSON must escape, and with markup
    // characters.
    auto* text = new AcDbText(AcGePoint3d(0, -10, 0), L"\u00D8 12 \u2014 \"Bohrung\" <A&B>", 2.5);
    Append(db, ms, kText, text);

    // It must be in the database before it can be erased, so it is appended like the others and
    // then reopened for writing.
    const AcDbObjectId erased = Append(db, ms, kErasedLine, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    AcDbEntity* toErase = nullptr;
    Check(acdbOpenObject(toErase, erased, AcDb::kForWrite), "opening the line to erase");
    Check(toErase->erase(), "erasing a line");
    toErase->close();

    // AddRecord uses the next handle, so this gives the block 0x120, below the 0x121 of its
    // circle; the loader refuses a block whose handle is higher than its entity's.
    Check(db.setNextHandle(0x120), "setting the next handle");
    const AcDbObjectId bolt = AddRecord(db, new AcDbBlockTableRecord, L"BOLT");
    Append(db, bolt, kBlockCircle, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 0.5));
}

} // namespace drawing_test
