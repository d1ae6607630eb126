// Colours, the properties every entity carries, and the defaults of the
// entity's and the curve's geometric operations (host/db_entity.h).
// Not here: the real geometry, which each curve class overrides.
#include <algorithm>

#include "db/aci_palette.h"
#include "db/database_impl.h"
#include "host/db_entity.h"
#include "host/db_symbols.h"

// --- AcCmColor ------------------------------------------------------------------------

Adesk::UInt16 AcCmColor::colorIndex() const { return index_; }

// Accepts 0 to 256 and sorts them into three methods: 256 is by layer, 0 is by block, and 1 to 255
// are palette entries that also fill in the RGB fields. A larger index such as 257 is refused
// before a field is touched, so the colour keeps its old value.
Acad::ErrorStatus AcCmColor::setColorIndex(Adesk::UInt16 index)
{
    if (index > 256)
        return Acad::eOutOfRange;
    index_ = index;
    // Cleared first so that by-layer and by-block colours don't keep the RGB of an earlier
    // setting; only the palette branch fills the fields again.
    red_ = green_ = blue_ = 0;
    if (index == 256) {
        method_ = kByLayer;
    } else if (index == 0) {
        method_ = kByBlock;
    } else {
        method_ = kByACI;
        const hostdb::Rgb c = hostdb::aciColor(index);
        red_ = c.red;
        green_ = c.green;
        blue_ = c.blue;
    }
    return Acad::eOk;
}

// Keeps the exact RGB and derives the index from it as the nearest palette entry, so colorIndex()
// still gives a usable answer. That index is an approximation: several RGB values can share it.
Acad::ErrorStatus AcCmColor::setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue)
{
    method_ = kByColor;
    red_ = red;
    green_ = green;
    blue_ = blue;
    index_ = hostdb::nearestAci(red, green, blue);
    return Acad::eOk;
}

// Colours set by different methods differ even when they look the same: an RGB equal to a palette
// entry's is not equal to that index. True colours compare by components, because two of them can
// share a nearest index; for the other methods the index determines the RGB, so it is enough.
bool AcCmColor::operator==(const AcCmColor& c) const
{
    if (method_ != c.method_)
        return false;
    if (method_ == kByColor)
        return red_ == c.red_ && green_ == c.green_ && blue_ == c.blue_;
    return index_ == c.index_;
}

// --- AcDbEntity -----------------------------------------------------------------------

HOST_RX_DEFINE_MEMBERS(AcDbEntity, AcDbObject)

namespace {

// eOk when id names a live object of the class (a layer or a linetype).
Acad::ErrorStatus checkRecordId(AcDbObjectId id, AcRxClass* cls)
{
    if (id.isNull())
        return Acad::eNullObjectId;
    // The id must be known to be live before its database is asked for, since database() returns
    // null for an invalid id and the next line dereferences it.
    if (!id.isValid())
        return Acad::eUnknownHandle;
    const AcDbObject* obj = id.database()->impl().objectOf(id);
    if (obj == nullptr)
        return Acad::eUnknownHandle;
    return obj->isKindOf(cls) ? Acad::eOk : Acad::eWrongObjectType;
}

// A weight must match an entry exactly, with no rounding to a neighbour: 25 passes, 26 does not.
bool isLineWeight(int weight)
{
    static const int valid[] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,  53, 60,
                                70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
    return std::find(std::begin(valid), std::end(valid), weight) != std::end(valid);
}

} // namespace

// Climbs the chain of owners until it meets a block table record and returns that owner's id. For
// a polyline's vertex the first owner is the polyline and the second the block. A null id means
// that no block was found.
AcDbObjectId AcDbEntity::blockId() const
{
    assertReadEnabled();
    // Lets the owners be read while they are closed without recording a violation. It comes after
    // assertReadEnabled because that check would otherwise pass for this entity even when it is
    // closed.
    hostdb::InternalRead internal;
    // Sub-entities (the vertices of a 2D polyline) are owned by their
    // entity, which is owned by the block.
    AcDbObjectId owner = ownerId();
    // At most four owners are examined, so a chain that loops back on itself still ends.
    for (int depth = 0; depth < 4 && owner.isValid(); ++depth) {
        const AcDbObject* obj = owner.database()->impl().objectOf(owner);
        if (obj == nullptr)
            break;
        if (obj->isKindOf(AcDbBlockTableRecord::desc()))
            return owner;
        owner = obj->ownerId();
    }
    return AcDbObjectId();
}

AcDbObjectId AcDbEntity::layerId() const
{
    assertReadEnabled();
    return layer_;
}

// The write check comes first and the record check second, so the first failure decides the status
// and the layer changes only when both pass. A null id gives eNullObjectId, and the id of another
// kind of object gives eWrongObjectType. The two unnamed arguments have no effect.
Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId layer, Adesk::Boolean, bool)
{
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        es = checkRecordId(layer, AcDbLayerTableRecord::desc());
    if (es == Acad::eOk)
        layer_ = layer;
    return es;
}

AcDbObjectId AcDbEntity::linetypeId() const
{
    assertReadEnabled();
    return linetype_;
}

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId linetype, Adesk::Boolean)
{
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        es = checkRecordId(linetype, AcDbLinetypeTableRecord::desc());
    if (es == Acad::eOk)
        linetype_ = linetype;
    return es;
}

Adesk::UInt16 AcDbEntity::colorIndex() const
{
    assertReadEnabled();
    return color_.colorIndex();
}

// The range check is left to the colour itself: 300 on a writable entity returns eOutOfRange and
// the old colour stays.
Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 index, Adesk::Boolean)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    return es == Acad::eOk ? color_.setColorIndex(index) : es;
}

AcCmColor AcDbEntity::color() const
{
    assertReadEnabled();
    return color_;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, Adesk::Boolean)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        color_ = color;
    return es;
}

AcDb::LineWeight AcDbEntity::lineWeight() const
{
    assertReadEnabled();
    return lineWeight_;
}

// On an entity not open for write, the status is that of the write check, even if the weight is
// bad as well.
Acad::ErrorStatus AcDbEntity::setLineWeight(AcDb::LineWeight weight, Adesk::Boolean)
{
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk && !isLineWeight(weight))
        es = Acad::eOutOfRange;
    if (es == Acad::eOk)
        lineWeight_ = weight;
    return es;
}

double AcDbEntity::linetypeScale() const
{
    assertReadEnabled();
    return linetypeScale_;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, Adesk::Boolean)
{
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk && !(scale > 0.0)) // also refuses NaN
        es = Acad::eOutOfRange;
    if (es == Acad::eOk)
        linetypeScale_ = scale;
    return es;
}

// These defaults leave their output arguments untouched, so a caller must look at the status
// before using them.
Acad::ErrorStatus AcDbEntity::getPlane(AcGePlane&, AcDb::Planarity&) const { return Acad::eNotImplementedYet; }

Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&) { return Acad::eNotImplementedYet; }

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity*, AcDb::Intersect, AcGePoint3dArray&, Adesk::GsMarker,
                                            Adesk::GsMarker) const
{
    return Acad::eNotImplementedYet;
}

// The write check runs even when setModified is false, so a call on an entity not open for write
// still records a violation; the counter moves only when both conditions hold.
void AcDbEntity::recordGraphicsModified(Adesk::Boolean setModified)
{
    if (assertWriteEnabled() == Acad::eOk && setModified)
        ++graphicsModified_;
}

// Copies by direct assignment instead of through the setters, which would refuse a null layer or
// linetype id such as an entity outside a database may carry. The source is read through its
// getters, so it must be open for read or a violation is recorded. If this entity is not writable,
// nothing is copied.
void AcDbEntity::copyEntityPropertiesFrom(const AcDbEntity& other)
{
    if (assertWriteEnabled() != Acad::eOk)
        return;
    layer_ = other.layerId();
    linetype_ = other.linetypeId();
    color_ = other.color();
    lineWeight_ = other.lineWeight();
    linetypeScale_ = other.linetypeScale();
}

// --- AcDbCurve ------------------------------------------------------------------------
// Curves override what they support; the rest reports eNotImplementedYet.
// The point-based operations are built on the parameter-based ones, so a
// curve that has those gets these too.

HOST_RX_DEFINE_MEMBERS(AcDbCurve, AcDbEntity)

Adesk::Boolean AcDbCurve::isClosed() const { return false; }
Adesk::Boolean AcDbCurve::isPeriodic() const { return false; }
Acad::ErrorStatus AcDbCurve::getStartParam(double&) const { return Acad::eNotImplementedYet; }
Acad::ErrorStatus AcDbCurve::getEndParam(double&) const { return Acad::eNotImplementedYet; }

// Chains two overridable calls, so a curve that supplies getStartParam and getPointAtParam needs
// no version of its own. The first failure is returned as it is, and the point is then left alone.
Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const
{
    double param = 0.0;
    const Acad::ErrorStatus es = getStartParam(param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}

Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const
{
    double param = 0.0;
    const Acad::ErrorStatus es = getEndParam(param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}

Acad::ErrorStatus AcDbCurve::getPointAtParam(double, AcGePoint3d&) const { return Acad::eNotImplementedYet; }
Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d&, double&) const { return Acad::eNotImplementedYet; }
Acad::ErrorStatus AcDbCurve::getDistAtParam(double, double&) const { return Acad::eNotImplementedYet; }
Acad::ErrorStatus AcDbCurve::getParamAtDist(double, double&) const { return Acad::eNotImplementedYet; }

// Goes from point to parameter to distance; a point that getParamAtPoint refuses returns that
// status and leaves dist unset.
Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const
{
    double param = 0.0;
    const Acad::ErrorStatus es = getParamAtPoint(point, param);
    return es == Acad::eOk ? getDistAtParam(param, dist) : es;
}

// The two overloads share a name, so a derived class that declares just one of them hides the
// other for calls through its own type unless it adds a using declaration.
Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGeDoubleArray&, AcDbVoidPtrArray&) const
{
    return Acad::eNotImplementedYet;
}

// Points may come in any order: if they lie at parameters 7.0 and 2.5, the parameter form receives
// 2.5, 7.0. One point without a parameter ends the call before any splitting, so curveSegments is
// still as the caller passed it. Equal parameters are passed on, not merged.
Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGePoint3dArray& points, AcDbVoidPtrArray& curveSegments) const
{
    // The points become parameters, ascending, as the parameter form wants them.
    AcGeDoubleArray params;
    for (const AcGePoint3d& point : points) {
        double param = 0.0;
        const Acad::ErrorStatus es = getParamAtPoint(point, param);
        if (es != Acad::eOk)
            return es;
        params.append(param);
    }
    std::sort(params.begin(), params.end());
    return getSplitCurves(params, curveSegments);
}
