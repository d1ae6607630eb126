// The 2D polyline and its vertices (host/db_curves.h): vertex storage, the
// vertex iterator and opening vertices. The 2D polyline has no curve
// geometry of its own in the test host; the engine reads its vertices.
#include <algorithm>
#include <cmath>

#include "db/database_impl.h"
#include "host/db_curves.h"
#include "host/test_host.h"

// Stores a 2D polyline as a list of vertex objects that are database objects in their own right.
// Vertices appended while the polyline is in no database wait in pendingVertices_, owned by the
// polyline; onAddedToDatabase then moves them into the database and notes their ids. Later appends
// go straight to the database. Iteration and openVertex work from vertexIds_ alone, so pending
// vertices can't be reached through them. Setters change a field only after assertWriteEnabled
// succeeds.
HOST_RX_DEFINE_MEMBERS(AcDbVertex, AcDbEntity)
HOST_RX_DEFINE_MEMBERS(AcDb2dVertex, AcDbVertex)
HOST_RX_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve)

// --- AcDb2dVertex ------------------------------------------------------------------------

AcDb2dVertex::AcDb2dVertex() = default;

AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth, double endWidth,
                           double tangent)
    : position_(position), bulge_(bulge), startWidth_(startWidth), endWidth_(endWidth), tangent_(tangent)
{
}

AcDb::Vertex2dType AcDb2dVertex::vertexType() const
{
    assertReadEnabled();
    return type_;
}

// The range test relies on the enumerators between the two named ones being contiguous. It
// precedes the write check, so a bad type returns eInvalidInput without recording a violation.
Acad::ErrorStatus AcDb2dVertex::setVertexType(AcDb::Vertex2dType type)
{
    if (type < AcDb::k2dVertex || type > AcDb::k2dCurveFitVertex)
        return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        type_ = type;
    return es;
}

AcGePoint3d AcDb2dVertex::position() const
{
    assertReadEnabled();
    return position_;
}

Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& position)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        position_ = position;
    return es;
}

double AcDb2dVertex::bulge() const
{
    assertReadEnabled();
    return bulge_;
}

Acad::ErrorStatus AcDb2dVertex::setBulge(double bulge)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        bulge_ = bulge;
    return es;
}

double AcDb2dVertex::startWidth() const
{
    assertReadEnabled();
    return startWidth_;
}

// Zero is a valid width; a negative one is refused before the write check and leaves the old width
// in place.
Acad::ErrorStatus AcDb2dVertex::setStartWidth(double width)
{
    if (width < 0.0)
        return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        startWidth_ = width;
    return es;
}

double AcDb2dVertex::endWidth() const
{
    assertReadEnabled();
    return endWidth_;
}

Acad::ErrorStatus AcDb2dVertex::setEndWidth(double width)
{
    if (width < 0.0)
        return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        endWidth_ = width;
    return es;
}

// --- The vertex iterator ------------------------------------------------------------------

namespace {

// Walks a snapshot of the vertex ids taken when the iterator was made;
// erased vertices are skipped where the caller asks (and by start()).
class VertexIterator : public AcDbObjectIterator {
public:
    // The ids are taken by value, so vertices appended later don't show up in a running iteration.
    // start(false) puts the iterator on the first vertex that is not erased.
    explicit VertexIterator(std::vector<AcDbObjectId> ids) : ids_(std::move(ids)) { start(false); }

    // Both ends count as done: position -1 after walking backwards, and the size after walking
    // forwards. An empty list is done at once in either direction.
    bool done() const override { return pos_ < 0 || pos_ >= static_cast<long>(ids_.size()); }

    // Moves at least one place, then on past erased vertices if asked. With ids A, B, C and B
    // erased, a forward step from A lands on C when skipping and on B when not. Once done, it
    // stays put in both directions until start() is called.
    void step(bool backwards, bool skipErasedObjects) override
    {
        if (done())
            return;
        do {
            // The done() test must come before the index in the loop condition, because this move
            // may have left the list.
            pos_ += backwards ? -1 : 1;
        } while (skipErasedObjects && !done() && ids_[pos_].isErased());
    }

    void start(bool atEnd) override
    {
        pos_ = atEnd ? static_cast<long>(ids_.size()) - 1 : 0;
        // Skips in the direction of travel: forwards from the front, backwards from the end. If
        // all vertices are erased, the iterator ends up done.
        if (!done() && ids_[pos_].isErased())
            step(atEnd, /*skipErasedObjects=*/true);
    }

    AcDbObjectId objectId() const override { return done() ? AcDbObjectId() : ids_[pos_]; }

private:
    std::vector<AcDbObjectId> ids_;
    long pos_ = 0;
};

} // namespace

// --- AcDb2dPolyline ------------------------------------------------------------------------

AcDb2dPolyline::AcDb2dPolyline() = default;
// Vertices still pending are deleted here through their unique_ptrs; those already in a database
// belong to it and are left alone.
AcDb2dPolyline::~AcDb2dPolyline() = default;

AcDb::Poly2dType AcDb2dPolyline::polyType() const
{
    assertReadEnabled();
    return type_;
}

Acad::ErrorStatus AcDb2dPolyline::setPolyType(AcDb::Poly2dType type)
{
    if (type < AcDb::k2dSimplePoly || type > AcDb::k2dCubicSplinePoly)
        return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        type_ = type;
    return es;
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex)
{
    AcDbObjectId id;
    return appendVertex(id, vertex);
}

// The vertex changes hands only on eOk; after an error it is still the caller's to delete. Outside
// a database, success leaves id null, since the vertex gets an id only when the polyline joins
// one.
Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex)
{
    id = AcDbObjectId();
    if (vertex == nullptr)
        return Acad::eNullObjectPointer;
    if (vertex->database() != nullptr)
        return Acad::eAlreadyInDb;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    AcDbDatabase* db = database();
    if (db == nullptr) {
        // From here the polyline owns the vertex, so the caller must not delete or close it.
        pendingVertices_.emplace_back(vertex);
        return Acad::eOk;
    }
    // A missing document lock is only recorded; the append still goes ahead.
    if (!db->impl().docLockHeldByThisThread())
        TestHost::recordViolation(L"appendVertex to " + hostdb::describe(*this) + L" without a document lock");
    // Only an unset layer or linetype is filled in from the polyline; one the caller chose is
    // kept.
    if (vertex->layerId().isNull())
        vertex->setLayer(layerId());
    if (vertex->linetypeId().isNull())
        vertex->setLinetype(linetypeId());
    // Like an appended entity, the vertex is then open for write; the caller closes it.
    id = db->impl().addObject(vertex, objectId(), /*openForWrite=*/true);
    vertexIds_.push_back(id);
    return Acad::eOk;
}

void AcDb2dPolyline::onAddedToDatabase(AcDbDatabase* db)
{
    // The vertices kept so far join the database with the polyline, closed,
    // on the polyline's layer and linetype.
    for (std::unique_ptr<AcDb2dVertex>& vertex : pendingVertices_) {
        // The properties must be set before addObject: the vertex goes in closed, and setLayer
        // would then fail with eNotOpenForWrite.
        if (vertex->layerId().isNull())
            vertex->setLayer(layerId());
        if (vertex->linetypeId().isNull())
            vertex->setLinetype(linetypeId());
        // release() gives up ownership as the database takes the vertex, so it isn't deleted
        // twice. The order of appending is kept in vertexIds_.
        vertexIds_.push_back(db->impl().addObject(vertex.release(), objectId(), /*openForWrite=*/false));
    }
    pendingVertices_.clear();
}

// The caller owns the returned iterator and must delete it.
AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const
{
    assertReadEnabled();
    // A polyline in no database has no vertex ids yet: its iterator is empty.
    return new VertexIterator(vertexIds_);
}

// Only ids in this polyline's own list are opened, found by a linear search; another entity's id
// gives eInvalidInput. A null id skips that test and gets its status from the open call. On these
// early failures vertex is null.
Acad::ErrorStatus AcDb2dPolyline::openVertex(AcDb2dVertex*& vertex, AcDbObjectId id, AcDb::OpenMode mode,
                                             bool openErased) const
{
    vertex = nullptr;
    assertReadEnabled();
    if (!id.isNull() && std::find(vertexIds_.begin(), vertexIds_.end(), id) == vertexIds_.end())
        return Acad::eInvalidInput; // not a vertex of this polyline
    return acdbOpenObject(vertex, id, mode, openErased);
}

void AcDb2dPolyline::setClosed(Adesk::Boolean closed)
{
    if (assertWriteEnabled() == Acad::eOk)
        closed_ = closed;
}

Adesk::Boolean AcDb2dPolyline::isClosed() const
{
    assertReadEnabled();
    return closed_;
}

double AcDb2dPolyline::elevation() const
{
    assertReadEnabled();
    return elevation_;
}

void AcDb2dPolyline::setElevation(double elevation)
{
    if (assertWriteEnabled() == Acad::eOk)
        elevation_ = elevation;
}

AcGeVector3d AcDb2dPolyline::normal() const
{
    assertReadEnabled();
    return normal_;
}

// Stores the direction at unit length: (0, 0, 2) becomes (0, 0, 1). A zero vector, or one with a
// NaN or infinite component, is refused and the old normal stays.
Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& normal)
{
    // Exact zero test: any non-zero vector is a direction; it is kept unit
    // length. Finite components whose squares overflow are scaled first.
    const double length = normal.length();
    // Tells a true infinity from an overflow: (1e200, 0, 0) is finite, but its square exceeds the
    // range of a double, so the length comes out infinite. Dividing by that would give a zero
    // vector, hence the separate route through normal().
    const bool overflows = std::isinf(length) && std::isfinite(normal.x) && std::isfinite(normal.y) &&
                           std::isfinite(normal.z);
    if (length == 0.0 || (!std::isfinite(length) && !overflows))
        return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        normal_ = overflows ? normal.normal() : normal / length;
    return es;
}

double AcDb2dPolyline::thickness() const
{
    assertReadEnabled();
    return thickness_;
}

Acad::ErrorStatus AcDb2dPolyline::setThickness(double thickness)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        thickness_ = thickness;
    return es;
}
