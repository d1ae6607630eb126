// CopySelection, MakeMemoryCopy and the property record. See entity_copies.h.
//
// Statuses of the getters and setters used while copying are ignored on
// purpose: a copy is made with whatever the getters gave.
#include "engine/entity_copies.h"

#include <memory>
#include <vector>

#include <boost/format.hpp>

#include "engine/result_codes.h"
#include "host/db_curves.h"
#include "shell/notice.h"

CEntityProperties::CEntityProperties(const AcDbObjectId& id)
{
    AcAxDocLock lock(acdbHostApplicationServices()->workingDatabase(), AcAxDocLock::kNormal);
    if (lock.lockStatus() != Acad::eOk)
        return;
    if (!id.isValid())
        ShowNotice(L"ID Not Valid!");
    AcDbObject* obj = nullptr;
    const Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, AcDb::kForRead, false);
    if (es == Acad::eOk) {
        // Every id that reaches here is an entity's: the selection keeps
        // only entities and ids it could not open.
        if (obj->isKindOf(AcDbEntity::desc())) {
            const auto* entity = static_cast<const AcDbEntity*>(obj);
            LayerId = entity->layerId();
            LinetypeId = entity->linetypeId();
            ColorIndex = entity->colorIndex();
            LineWeight = entity->lineWeight();
            LinetypeScale = entity->linetypeScale();
        }
        obj->close();
    } else {
        // The notice names the class of the opened object; no object was
        // opened, so it names the failure's status instead.
        ShowNotice(boost::str(boost::wformat(L"Error 702-00: %s") %
                              (L"open failed, status " + std::to_wstring(static_cast<int>(es)))));
    }
}

int CEntityProperties::ApplyTo(AcDbEntity* entity) const
{
    entity->setLayer(LayerId, true, false);
    entity->setLinetype(LinetypeId, true);
    entity->setColorIndex(ColorIndex, true);
    entity->setLinetypeScale(LinetypeScale, true);
    entity->setLineWeight(LineWeight, true);
    return ResultOk;
}

namespace {

void AddVertex(AcDbPolyline* copy, unsigned int i, const AcGePoint2d& point)
{
#if CORVANE_HOST_RELEASE >= 18
    copy->addVertexAt(i, point, 0.0, -1.0, -1.0, 0);
#else
    copy->addVertexAt(i, point, 0.0, -1.0, -1.0);
#endif
}

AcDbEntity* CopyPolyline(const AcDbPolyline* source)
{
    auto* copy = new AcDbPolyline(source->numVerts());
    copy->setNormal(source->normal());
    AcGePoint2d point;
    // numVerts is read again after every vertex, as the loop condition.
    for (unsigned int i = 0; i < source->numVerts(); ++i) {
        source->getPointAt(i, point);
        AddVertex(copy, i, point);
        double bulge = 0.0;
        source->getBulgeAt(i, bulge);
        copy->setBulgeAt(i, bulge);
        double startWidth = 0.0;
        double endWidth = 0.0;
        source->getWidthsAt(i, startWidth, endWidth);
        copy->setWidthsAt(i, startWidth, endWidth);
    }
    copy->setClosed(source->isClosed());
    copy->setElevation(source->elevation());
    return copy;
}

AcDbEntity* CopySpline(const AcDbSpline* source)
{
    std::unique_ptr<AcDbSpline> copy;
    if (source->hasFitData() == 1) {
        AcGePoint3dArray fitPoints;
        int degree = 0;
        double fitTolerance = 0.0;
        Adesk::Boolean tangentsExist = false;
        AcGeVector3d startTangent(0.0, 0.0, 0.0);
        AcGeVector3d endTangent(0.0, 0.0, 0.0);
        source->getFitData(fitPoints, degree, fitTolerance, tangentsExist, startTangent, endTangent);
        // Order 4 whatever the source's degree, with the tangents returned.
        copy = std::make_unique<AcDbSpline>(fitPoints, startTangent, endTangent, 4, fitTolerance);
    } else {
        int degree = 0;
        Adesk::Boolean rational = false;
        Adesk::Boolean closed = false;
        Adesk::Boolean periodic = false;
        AcGePoint3dArray controlPoints;
        AcGeDoubleArray knots;
        AcGeDoubleArray weights;
        double controlPtTol = 0.0;
        double knotTol = 0.0;
        source->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlPtTol,
                             knotTol);
        copy = std::make_unique<AcDbSpline>(degree, rational, closed, periodic, controlPoints, knots, weights,
                                            controlPtTol, knotTol);
    }
    if (source->isNull())
        return nullptr;
    return copy.release();
}

struct VertexRecord {
    double x;
    double y;
    double bulge;
    double startWidth;
    double endWidth;
};

// A 2D polyline becomes a lightweight polyline through its plain, spline
// control and curve-fit vertices; spline-fit vertices are left out, so a
// spline-fit polyline is copied through its control frame.
AcDbEntity* Copy2dPolyline(const AcDb2dPolyline* source)
{
    std::unique_ptr<AcDbObjectIterator> it(source->vertexIterator());
    if (!it)
        return nullptr;
    std::vector<VertexRecord> records;
    for (; !it->done(); it->step(false, true)) {
        AcDb2dVertex* vertex = nullptr;
        if (source->openVertex(vertex, it->objectId(), AcDb::kForRead, false) != Acad::eOk)
            continue;
        const AcDb::Vertex2dType type = vertex->vertexType();
        if (type == AcDb::k2dVertex || type == AcDb::k2dSplineCtlVertex || type == AcDb::k2dCurveFitVertex) {
            const AcGePoint3d p = vertex->position();
            records.push_back({p.x, p.y, vertex->bulge(), vertex->startWidth(), vertex->endWidth()});
        }
        vertex->close();
    }
    it.reset();
    if (records.empty())
        return nullptr;
    auto* copy = new AcDbPolyline(static_cast<unsigned int>(records.size()));
    copy->setNormal(source->normal());
    for (unsigned int i = 0; i < records.size(); ++i) {
        const VertexRecord& r = records[i];
        AddVertex(copy, i, AcGePoint2d(r.x, r.y));
        copy->setBulgeAt(i, r.bulge);
        copy->setWidthsAt(i, r.startWidth, r.endWidth);
    }
    copy->setClosed(source->isClosed());
    copy->setElevation(source->elevation());
    return copy;
}

// The copy of an entity of one of the six classes, tested kind-of in this
// order; null for any other class.
AcDbEntity* CopyEntity(const AcDbEntity* entity)
{
    if (entity->isKindOf(AcDbLine::desc())) {
        const auto* line = static_cast<const AcDbLine*>(entity);
        auto* copy = new AcDbLine(line->startPoint(), line->endPoint());
        copy->setNormal(line->normal());
        return copy;
    }
    if (entity->isKindOf(AcDbCircle::desc())) {
        const auto* circle = static_cast<const AcDbCircle*>(entity);
        return new AcDbCircle(circle->center(), circle->normal(), circle->radius());
    }
    if (entity->isKindOf(AcDbArc::desc())) {
        const auto* arc = static_cast<const AcDbArc*>(entity);
        return new AcDbArc(arc->center(), arc->normal(), arc->radius(), arc->startAngle(), arc->endAngle());
    }
    if (entity->isKindOf(AcDbPolyline::desc()))
        return CopyPolyline(static_cast<const AcDbPolyline*>(entity));
    if (entity->isKindOf(AcDbSpline::desc()))
        return CopySpline(static_cast<const AcDbSpline*>(entity));
    if (entity->isKindOf(AcDb2dPolyline::desc()))
        return Copy2dPolyline(static_cast<const AcDb2dPolyline*>(entity));
    return nullptr;
}

} // namespace

int MakeMemoryCopy(AcDbObjectId id, AcDbEntity*& copy)
{
    copy = nullptr;
    AcAxDocLock lock(acdbHostApplicationServices()->workingDatabase(), AcAxDocLock::kNormal);
    if (lock.lockStatus() != Acad::eOk)
        return ResultOk;
    // Made after the lock is taken and gone before it is released.
    const CEntityProperties properties(id);
    AcDbObject* obj = nullptr;
    if (acdbOpenAcDbObject(obj, id, AcDb::kForRead, false) != Acad::eOk) {
        ShowNotice(L"PointerObject error #1133");
        return ResultOk;
    }
    if (obj->isKindOf(AcDbEntity::desc())) {
        AcDbEntity* made = CopyEntity(static_cast<const AcDbEntity*>(obj));
        if (made) {
            properties.ApplyTo(made);
            copy = made;
        }
    }
    obj->close();
    return ResultOk;
}

int CopySelection(std::deque<AcDbObjectId>& selection, CopyMap& copies)
{
    while (!selection.empty()) {
        AcDbEntity* copy = nullptr;
        MakeMemoryCopy(selection.front(), copy);
        // The selection comes in drawing order, which is mostly id order:
        // each new entry then goes at the end, where the hint points.
        if (copy)
            copies.emplace_hint(copies.end(), selection.front(), std::unique_ptr<AcDbEntity>(copy));
        selection.pop_front();
    }
    return ResultOk;
}
