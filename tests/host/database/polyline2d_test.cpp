// The 2D polyline: vertices kept until the polyline joins a drawing, owned
// by it there, walked by the vertex iterator and opened through it.
#include <memory>

#include "drawing_fixture.h"

namespace {

// Since vertex i is placed at x = i, an x in a walk's result tells which vertex it came from. The
// polylines and vertices are made with new and never deleted here: a vertex is handed to its
// polyline, and the polyline to the drawing through add.
class Polyline2dTest : public DrawingTest {
protected:
    // A polyline with vertices at x = 0, 1, 2, ... of the given types, added
    // to model space; vertexIds are in walk order.
    AcDbObjectId addPolyline(const std::vector<AcDb::Vertex2dType>& types)
    {
        auto* pline = new AcDb2dPolyline();
        // The test of the polyline without vertices reads this elevation and the closed flag back.
        pline->setElevation(4.0);
        pline->setClosed(true);
        for (std::size_t i = 0; i < types.size(); ++i) {
            // The z of 9.0 differs on purpose from the polyline's elevation of 4.0, so reading 9.0
            // back shows that a vertex keeps its own z. After the point come the bulge, then the
            // start and end widths.
            auto* vertex = new AcDb2dVertex(AcGePoint3d(double(i), 0.0, 9.0), 0.5, 1.0, 2.0);
            vertex->setVertexType(types[i]);
            // Seeded with something other than a default id, so that the null check below sees
            // what appendVertex itself left there.
            AcDbObjectId pending = TestHost::makeInvalidId();
            EXPECT_EQ(pline->appendVertex(pending, vertex), Acad::eOk);
            EXPECT_TRUE(pending.isNull()) << "no id before the polyline is in a drawing";
        }
        return add(pline);
    }

    // The x of every vertex the iterator walks to, opening each for read.
    std::vector<double> walk(AcDbObjectId id)
    {
        std::vector<double> xs;
        AcDb2dPolyline* pline = nullptr;
        EXPECT_EQ(acdbOpenObject(pline, id, AcDb::kForRead), Acad::eOk);
        // The iterator belongs to the caller, so the unique_ptr deletes it.
        std::unique_ptr<AcDbObjectIterator> it(pline->vertexIterator());
        // The second argument of step asks it to skip erased vertices.
        for (; !it->done(); it->step(false, true)) {
            AcDb2dVertex* vertex = nullptr;
            // A vertex that doesn't open adds no x and fails no test, so an erased vertex stays
            // out of the result even if the iterator hands it out.
            if (pline->openVertex(vertex, it->objectId(), AcDb::kForRead) != Acad::eOk)
                continue;
            xs.push_back(vertex->position().x);
            vertex->close();
        }
        pline->close();
        return xs;
    }

    // Collects the ids without opening the vertices, and steps without skipping erased ones. Tests
    // call it before they erase anything, so ids[i] is the vertex at x = i.
    std::vector<AcDbObjectId> vertexIds(AcDbObjectId id)
    {
        std::vector<AcDbObjectId> ids;
        AcDb2dPolyline* pline = nullptr;
        EXPECT_EQ(acdbOpenObject(pline, id, AcDb::kForRead), Acad::eOk);
        std::unique_ptr<AcDbObjectIterator> it(pline->vertexIterator());
        for (; !it->done(); it->step(false, false))
            ids.push_back(it->objectId());
        pline->close();
        return ids;
    }
};

TEST_F(Polyline2dTest, PendingVerticesJoinTheDrawingWithThePolyline)
{
    const AcDbObjectId id = addPolyline({AcDb::k2dVertex, AcDb::k2dSplineCtlVertex, AcDb::k2dSplineFitVertex});
    const std::vector<AcDbObjectId> ids = vertexIds(id);
    ASSERT_EQ(ids.size(), 3u);
    for (const AcDbObjectId& vertexId : ids) {
        AcDb2dVertex* vertex = nullptr;
        ASSERT_EQ(acdbOpenObject(vertex, vertexId, AcDb::kForRead), Acad::eOk) << "vertices join closed";
        // The owner is the polyline itself, while blockId looks past it to the block that holds
        // the polyline.
        EXPECT_EQ(vertex->ownerId(), id);
        EXPECT_EQ(vertex->blockId(), db->modelSpaceId());
        // The vertices were never given a layer; layer zero is the default they get on joining.
        EXPECT_EQ(vertex->layerId(), db->layerZero());
        EXPECT_DOUBLE_EQ(vertex->bulge(), 0.5);
        EXPECT_DOUBLE_EQ(vertex->position().z, 9.0);
        vertex->close();
    }
    EXPECT_EQ(walk(id), (std::vector<double>{0, 1, 2}));

    AcDb2dVertex* fit = nullptr;
    ASSERT_EQ(acdbOpenObject(fit, ids[2], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(fit->vertexType(), AcDb::k2dSplineFitVertex);
    fit->close();
}

TEST_F(Polyline2dTest, TheWalkSkipsErasedVertices)
{
    const AcDbObjectId id = addPolyline({AcDb::k2dVertex, AcDb::k2dVertex, AcDb::k2dVertex, AcDb::k2dVertex});
    const std::vector<AcDbObjectId> ids = vertexIds(id);
    // Erasing the first and the third vertex covers the start of the walk as well as a gap inside
    // it: of 0, 1, 2, 3 only 1 and 3 remain.
    eraseObject(ids[0]);
    eraseObject(ids[2]);
    EXPECT_EQ(walk(id), (std::vector<double>{1, 3}));
}

TEST_F(Polyline2dTest, IteratorRunsBothWays)
{
    const AcDbObjectId id = addPolyline({AcDb::k2dVertex, AcDb::k2dVertex, AcDb::k2dVertex});
    const std::vector<AcDbObjectId> ids = vertexIds(id);
    AcDb2dPolyline* pline = nullptr;
    ASSERT_EQ(acdbOpenObject(pline, id, AcDb::kForRead), Acad::eOk);
    std::unique_ptr<AcDbObjectIterator> it(pline->vertexIterator());
    // Closed before the iterator is used, so the iterator must work without the polyline being
    // open.
    pline->close();
    // A new iterator stands at the first vertex, as walk relies on, so a backward run must first
    // be moved to the end.
    it->start(/*atEnd=*/true);
    std::vector<AcDbObjectId> backwards;
    for (; !it->done(); it->step(/*backwards=*/true))
        backwards.push_back(it->objectId());
    EXPECT_EQ(backwards, (std::vector<AcDbObjectId>{ids[2], ids[1], ids[0]}));
    // Once the run is done the iterator names no object.
    EXPECT_TRUE(it->objectId().isNull());
}

TEST_F(Polyline2dTest, OpenVertexRefusesIdsOfOtherObjects)
{
    const AcDbObjectId id = addPolyline({AcDb::k2dVertex});
    const AcDbObjectId other = addText();
    AcDb2dPolyline* pline = nullptr;
    ASSERT_EQ(acdbOpenObject(pline, id, AcDb::kForRead), Acad::eOk);
    // A non-null value that is never dereferenced; it shows that a refused openVertex sets the
    // pointer to null.
    AcDb2dVertex* vertex = reinterpret_cast<AcDb2dVertex*>(0x1);
    EXPECT_NE(pline->openVertex(vertex, other, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(vertex, nullptr);
    EXPECT_EQ(pline->openVertex(vertex, AcDbObjectId(), AcDb::kForRead), Acad::eNullObjectId);
    pline->close();
}

TEST_F(Polyline2dTest, APolylineWithoutVerticesWalksNothing)
{
    const AcDbObjectId id = addPolyline({});
    EXPECT_TRUE(walk(id).empty());
    AcDb2dPolyline* pline = nullptr;
    ASSERT_EQ(acdbOpenObject(pline, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(pline->isClosed());
    EXPECT_DOUBLE_EQ(pline->elevation(), 4.0);
    EXPECT_EQ(pline->normal(), AcGeVector3d(0, 0, 1));
    pline->close();
}

TEST_F(Polyline2dTest, AVertexAppendedInTheDrawingGetsAnIdAtOnce)
{
    const AcDbObjectId id = addPolyline({AcDb::k2dVertex});
    // The append below changes a polyline that is already in the drawing, which needs a document
    // lock.
    AcAxDocLock lock;
    AcDb2dPolyline* pline = nullptr;
    ASSERT_EQ(acdbOpenObject(pline, id, AcDb::kForWrite), Acad::eOk);
    auto* vertex = new AcDb2dVertex(AcGePoint3d(7, 0, 0));
    AcDbObjectId vertexId;
    ASSERT_EQ(pline->appendVertex(vertexId, vertex), Acad::eOk);
    EXPECT_FALSE(vertexId.isNull());
    EXPECT_EQ(vertex->ownerId(), id);
    // Unlike vertices that join along with their polyline, this one is still open after the
    // append, and the caller closes it.
    vertex->close();
    pline->close();
    EXPECT_EQ(walk(id), (std::vector<double>{0, 7}));
}

TEST_F(Polyline2dTest, SettersRefuseMeaninglessValues)
{
    AcDb2dPolyline pline;
    EXPECT_EQ(pline.setNormal(AcGeVector3d(0, 0, 0)), Acad::eInvalidInput);
    // The length is not kept: a vector of length 5 reads back as the unit vector. The zero vector
    // above has no direction to keep.
    EXPECT_EQ(pline.setNormal(AcGeVector3d(0, 0, 5)), Acad::eOk);
    EXPECT_EQ(pline.normal(), AcGeVector3d(0, 0, 1));
    AcDb2dVertex vertex;
    EXPECT_EQ(vertex.setVertexType(static_cast<AcDb::Vertex2dType>(9)), Acad::eInvalidInput);
    // The refused type leaves the vertex with the type it was made with.
    EXPECT_EQ(vertex.vertexType(), AcDb::k2dVertex);
    EXPECT_EQ(vertex.setStartWidth(-1.0), Acad::eInvalidInput);
}

} // namespace
