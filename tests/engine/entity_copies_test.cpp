// In-memory copies: the class of each copy, the geometry and properties it
// carries, and the failures met while copying.
#include "engine/entity_copies.h"

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "engine/result_codes.h"

namespace {

using P = AcGePoint3d;

// Checks what MakeMemoryCopy and CopySelection make of entities in the drawing. A test adds its
// entities, copies them by id and compares the copies through Describe or through the getters of
// their class; notices are read back from the message boxes the test host recorded. Copy expects
// ResultOk even where no copy is made, so an empty pointer is the sign of "no copy". Add2d
// supplies 2D polylines with chosen vertex types.
class CopyTest : public DrawingTest {
protected:
    // Takes ownership of the copy, which belongs to no database and would otherwise leak.
    std::unique_ptr<AcDbEntity> Copy(AcDbObjectId id)
    {
        AcDbEntity* copy = nullptr;
        EXPECT_EQ(MakeMemoryCopy(id, copy), ResultOk);
        return std::unique_ptr<AcDbEntity>(copy);
    }
    // Each vertex gets bulge 0.25 and widths 1 and 2, and the polyline gets elevation 4, so that a
    // test can tell whether these values reached the copy.
    AcDbObjectId Add2d(const std::vector<std::pair<P, AcDb::Vertex2dType>>& vertices, bool closed = false)
    {
        auto* pl = new AcDb2dPolyline();
        for (const auto& [p, type] : vertices) {
            auto* v = new AcDb2dVertex(p, 0.25, 1.0, 2.0);
            v->setVertexType(type);
            pl->appendVertex(v);
        }
        pl->setClosed(closed);
        pl->setElevation(4.0);
        pl->setNormal(AcGeVector3d(0, 0, 1));
        return AddEntity(pl);
    }
};

TEST_F(CopyTest, EachClassGetsTheCopyClassAndItsGeometry)
{
    const AcDbObjectId line = Add("LINE(1 2 3, 4 5 6)");
    const AcDbObjectId circle = Add("CIRCLE(1 1, 2)");
    const AcDbObjectId arc = Add("ARC(0 0, 3, 10, 100)");
    const AcDbObjectId pline = Add("CPLINE(0 0 0.5, 4 0, 4 4)");
    const AcDbObjectId spline = Add("SPLINE(0 0, 3 4, 6 0)");
    const AcDbObjectId poly2d = Add("POLY2D(0 0, 5 0, 5 5)");
    // The polyline was added last but is selected first, so the selection order differs from the
    // id order and the check on the map's first key means something.
    std::deque<AcDbObjectId> selection{poly2d, line, circle, arc, pline, spline};
    CopyMap copies;
    CopySelection(selection, copies);
    // The selection is used up by the copying: the queue comes back empty.
    EXPECT_TRUE(selection.empty());
    ASSERT_EQ(copies.size(), 6u);
    EXPECT_EQ(Describe(copies.at(line).get()), "LINE(1 2 3, 4 5 6)");
    EXPECT_EQ(Describe(copies.at(circle).get()), "CIRCLE(1 1, 2)");
    EXPECT_EQ(Describe(copies.at(arc).get()), "ARC(0 0, 3, 10, 100)");
    EXPECT_EQ(Describe(copies.at(pline).get()), "CPLINE(0 0 0.5, 4 0, 4 4)");
    EXPECT_EQ(Describe(copies.at(spline).get()), "AcDbSpline(0 0 -> 6 0)");
    // The 2D polyline turns into a lightweight one, while the spline above keeps its class.
    EXPECT_EQ(Describe(copies.at(poly2d).get()), "PLINE(0 0, 5 0, 5 5)");
    // The copies stay outside the drawing, so the map owns them and frees them.
    for (const auto& [id, copy] : copies)
        EXPECT_EQ(copy->database(), nullptr);
    // The map's order is the id order, not the selection order.
    EXPECT_EQ(copies.begin()->first, line);
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(CopyTest, TheFivePropertiesTravelAndTheTrueColourBecomesItsIndex)
{
    const AcDbObjectId layer = AddLayer(L"Walls");
    auto* line = new AcDbLine(P(0, 0, 0), P(1, 0, 0));
    line->setLayer(layer);
    line->setLinetype(db_->continuousLinetype());
    AcCmColor colour;
    colour.setRGB(255, 0, 0);
    line->setColor(colour);
    line->setLineWeight(AcDb::kLnWt050);
    line->setLinetypeScale(2.5);
    // Read before AddEntity, which closes the line; the pointer must not be used after that.
    const Adesk::UInt16 index = line->colorIndex();
    const AcDbObjectId id = AddEntity(line);
    auto copy = Copy(id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->layerId(), layer);
    EXPECT_EQ(copy->linetypeId(), db_->continuousLinetype());
    EXPECT_EQ(copy->colorIndex(), index);
    // The source has a true colour, the copy only the matching index.
    EXPECT_FALSE(copy->color().isByColor());
    EXPECT_EQ(copy->lineWeight(), AcDb::kLnWt050);
    EXPECT_EQ(copy->linetypeScale(), 2.5);
}

TEST_F(CopyTest, LightweightPolylinesKeepVerticesBulgesWidthsAndTheirPlane)
{
    auto* pl = new AcDbPolyline();
    // Bulges and widths differ from vertex to vertex, so values that were swapped or shifted by
    // one would be noticed.
    pl->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 1.0, 2.0);
    pl->addVertexAt(1, AcGePoint2d(5, 0), -0.25, 3.0, 4.0);
    pl->addVertexAt(2, AcGePoint2d(5, 5), 0.0, 0.5, 0.0);
    pl->setClosed(true);
    pl->setElevation(7.0);
    pl->setNormal(AcGeVector3d(0, 0, -1));
    auto copy = Copy(AddEntity(pl));
    ASSERT_EQ(copy->isA(), AcDbPolyline::desc());
    const auto* c = static_cast<const AcDbPolyline*>(copy.get());
    ASSERT_EQ(c->numVerts(), 3u);
    const double widths[3][2] = {{1, 2}, {3, 4}, {0.5, 0}};
    const double bulges[3] = {0.5, -0.25, 0};
    for (unsigned i = 0; i < 3; ++i) {
        // 9 occurs nowhere among the expected values, so a getter that writes nothing makes the
        // comparison fail.
        double b = 9, s = 9, e = 9;
        c->getBulgeAt(i, b);
        c->getWidthsAt(i, s, e);
        EXPECT_EQ(b, bulges[i]);
        EXPECT_EQ(s, widths[i][0]);
        EXPECT_EQ(e, widths[i][1]);
    }
    EXPECT_TRUE(c->isClosed());
    EXPECT_EQ(c->elevation(), 7.0);
    EXPECT_TRUE(c->normal().isEqualTo(AcGeVector3d(0, 0, -1)));

    // A lightweight polyline without vertices is still copied, with its closed flag and elevation.
    // A 2D polyline without vertices gets no copy, as the next test shows.
    auto* empty = new AcDbPolyline();
    empty->setClosed(true);
    empty->setElevation(2.0);
    auto emptyCopy = Copy(AddEntity(empty));
    ASSERT_TRUE(emptyCopy);
    const auto* ec = static_cast<const AcDbPolyline*>(emptyCopy.get());
    EXPECT_EQ(ec->numVerts(), 0u);
    EXPECT_TRUE(ec->isClosed());
    EXPECT_EQ(ec->elevation(), 2.0);
}

TEST_F(CopyTest, TwoDPolylinesAreCopiedThroughTheVerticesTheyDrawWith)
{
    using V = AcDb::Vertex2dType;
    struct Case {
        const char* name;
        std::vector<std::pair<P, V>> vertices;
        std::string copy; // "" for no copy
    };
    // The vertex types decide what is copied. If there are spline control vertices, these are
    // taken and the spline-fit ones dropped; plain and curve-fit vertices are all kept in their
    // order. With nothing left to take, there is no copy.
    const Case cases[] = {
        {"z of the vertices plays no part",
         {{P(0, 0, 9), AcDb::k2dVertex}, {P(5, 0, -3), AcDb::k2dVertex}},
         "PLINE(0 0 0.25, 5 0 0.25)"},
        {"spline-fit polyline: its control vertices",
         {{P(0, 0, 0), AcDb::k2dSplineCtlVertex},
          {P(1, 1, 0), AcDb::k2dSplineFitVertex},
          {P(5, 0, 0), AcDb::k2dSplineCtlVertex},
          {P(6, 1, 0), AcDb::k2dSplineFitVertex}},
         "PLINE(0 0 0.25, 5 0 0.25)"},
        {"curve-fit polyline: all of them, in order",
         {{P(0, 0, 0), AcDb::k2dVertex}, {P(2, 1, 0), AcDb::k2dCurveFitVertex}, {P(4, 0, 0), AcDb::k2dVertex}},
         "PLINE(0 0 0.25, 2 1 0.25, 4 0 0.25)"},
        {"only spline-fit vertices", {{P(0, 0, 0), AcDb::k2dSplineFitVertex}}, ""},
        {"no vertices", {}, ""},
    };
    for (const Case& c : cases) {
        auto copy = Copy(Add2d(c.vertices));
        if (c.copy.empty()) {
            EXPECT_FALSE(copy) << c.name;
            continue;
        }
        ASSERT_TRUE(copy) << c.name;
        EXPECT_EQ(Describe(copy.get()), c.copy) << c.name;
        const auto* pl = static_cast<const AcDbPolyline*>(copy.get());
        // The elevation is that of the polyline, 4, even in the first case, where the vertices
        // have z 9 and -3.
        EXPECT_EQ(pl->elevation(), 4.0) << c.name;
        double s = 0, e = 0;
        pl->getWidthsAt(0, s, e);
        EXPECT_EQ(s, 1.0);
        EXPECT_EQ(e, 2.0);
    }
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(CopyTest, ATwoDVertexThatCannotBeOpenedIsLeftOut)
{
    const AcDbObjectId id = Add("POLY2D(0 0, 5 0, 5 5)");
    AcDb2dPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    std::unique_ptr<AcDbObjectIterator> it(pl->vertexIterator());
    // One step moves the iterator from the first vertex to the second, the one at (5, 0).
    it->step();
    const AcDbObjectId second = it->objectId();
    // The iterator is freed and the polyline closed before Copy opens the same polyline again.
    it.reset();
    pl->close();
    TestHost::failOpen(second);
    auto copy = Copy(id);
    ASSERT_TRUE(copy);
    // The vertices on either side are joined directly; the one that failed leaves no gap and does
    // not stop the copy.
    EXPECT_EQ(Describe(copy.get()), "PLINE(0 0, 5 5)");
}

TEST_F(CopyTest, SplinesFromFitDataGetOrderFourAndFromNurbsDataAllOfIt)
{
    // The first spline is built from fit points. Its order of 4 reads back as degree 3, and the
    // fit points and tolerance have to survive.
    AcGePoint3dArray fit{P(0, 0, 0), P(2, 3, 0), P(5, 1, 0), P(8, 4, 0)};
    auto* fitted = new AcDbSpline(fit, AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0), 4, 0.01);
    auto fitCopy = Copy(AddEntity(fitted));
    ASSERT_EQ(fitCopy->isA(), AcDbSpline::desc());
    const auto* fc = static_cast<const AcDbSpline*>(fitCopy.get());
    AcGePoint3dArray gotFit;
    int degree = 0;
    double tol = 0;
    Adesk::Boolean tangents = false;
    AcGeVector3d st, et;
    ASSERT_EQ(fc->getFitData(gotFit, degree, tol, tangents, st, et), Acad::eOk);
    EXPECT_EQ(gotFit.length(), 4);
    EXPECT_EQ(degree, 3);
    EXPECT_EQ(tol, 0.01);
    // Compares directions only, as normal() removes the tangent's length.
    EXPECT_TRUE(st.normal().isEqualTo(AcGeVector3d(1, 0, 0)));

    AcGePoint3dArray ctl{P(0, 0, 0), P(1, 2, 0), P(3, 2, 0), P(4, 0, 0)};
    // A spline needs as many knots as control points plus degree plus one: 4 + 2 + 1 = 7.
    AcGeDoubleArray knots{0, 0, 0, 1, 2, 2, 2};
    AcGeDoubleArray weights{1, 2, 2, 1};
    auto* nurbs = new AcDbSpline(2, true, false, false, ctl, knots, weights, 0.0, 0.0);
    auto nurbsCopy = Copy(AddEntity(nurbs));
    const auto* nc = static_cast<const AcDbSpline*>(nurbsCopy.get());
    EXPECT_EQ(nc->degree(), 2);
    EXPECT_TRUE(nc->isRational());
    EXPECT_EQ(nc->numControlPoints(), 4);
    EXPECT_FALSE(nc->hasFitData());

    // A spline with neither fit points nor control points gives no copy.
    EXPECT_FALSE(Copy(AddEntity(new AcDbSpline())));
}

// A closed periodic rational spline (its control points and weights wrapped
// by its degree): the copy has the same NURBS data, flags included.
TEST_F(CopyTest, ANurbsCopyKeepsItsKnotsWeightsAndFlags)
{
    // The last two points and weights repeat the first two, as degree 2 asks for in a periodic
    // spline. Six points then need 6 + 2 + 1 = 9 knots.
    const AcGePoint3dArray ctl{P(0, 0, 0), P(4, 0, 0), P(4, 4, 0), P(0, 4, 0), P(0, 0, 0), P(4, 0, 0)};
    const AcGeDoubleArray knots{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const AcGeDoubleArray weights{1, 2, 0.5, 2, 1, 2};
    auto* source = new AcDbSpline(2, true, true, true, ctl, knots, weights, 0.0, 0.0);
    auto copy = Copy(AddEntity(source));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->isA(), AcDbSpline::desc());
    int degree = 0;
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGePoint3dArray gotCtl;
    AcGeDoubleArray gotKnots, gotWeights;
    double ctlTol = 0, knotTol = 0;
    ASSERT_EQ(static_cast<const AcDbSpline*>(copy.get())
                  ->getNurbsData(degree, rational, closed, periodic, gotCtl, gotKnots, gotWeights, ctlTol, knotTol),
              Acad::eOk);
    EXPECT_EQ(degree, 2);
    EXPECT_TRUE(rational);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(periodic);
    EXPECT_TRUE(static_cast<const AcDbCurve*>(copy.get())->isPeriodic());
    // Whole arrays are compared for exact equality, so a copy that had been recalculated or
    // refitted would fail.
    EXPECT_EQ(std::vector<AcGePoint3d>(gotCtl.begin(), gotCtl.end()), std::vector<AcGePoint3d>(ctl.begin(), ctl.end()));
    EXPECT_EQ(std::vector<double>(gotKnots.begin(), gotKnots.end()), std::vector<double>(knots.begin(), knots.end()));
    EXPECT_EQ(std::vector<double>(gotWeights.begin(), gotWeights.end()),
              std::vector<double>(weights.begin(), weights.end()));
}

// An ellipse is a curve and still gets no copy, and neither does a layer record, which opens but
// is no entity. All of them are passed over without a notice.
TEST_F(CopyTest, OtherObjectsGetNoCopy)
{
    EXPECT_FALSE(Copy(AddEntity(new AcDbText(P(0, 0, 0), L"note"))));
    EXPECT_FALSE(Copy(AddEntity(new AcDbEllipse(P(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5))));
    EXPECT_FALSE(Copy(AddLayer(L"NotAnEntity")));
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(CopyTest, AnIdThatCannotBeOpenedGivesItsNoticesInOrderAndNoCopy)
{
    const AcDbObjectId id = Add("LINE(0 0, 1 0)");
    // Set only after the line was added, since Add has to open objects itself.
    TestHost::failOpen(id);
    EXPECT_FALSE(Copy(id));
    std::vector<std::wstring> texts = TestHost::messageBoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(texts[0].rfind(L"Error 702-00: ", 0), 0u);
    EXPECT_EQ(texts[1], L"PointerObject error #1133");

    TestHost::clearMessageBoxes();
    // A null id gives one more notice, ahead of the same two that a failed open gives.
    EXPECT_FALSE(Copy(AcDbObjectId::kNull));
    texts = TestHost::messageBoxTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], L"ID Not Valid!");
    EXPECT_EQ(texts[1].rfind(L"Error 702-00: ", 0), 0u);
    EXPECT_EQ(texts[2], L"PointerObject error #1133");
}

TEST_F(CopyTest, RefusedLocksSkipAnIdOrLeaveItsPropertiesUnread)
{
    const AcDbObjectId layer = AddLayer(L"Red");
    const AcDbObjectId first = Add("LINE(0 0, 1 0)", layer);
    const AcDbObjectId second = Add("LINE(0 1, 1 1)", layer);
    // The first id's own lock: no copy, no notice; the next id is tried.
    TestHost::refuseLocks(1);
    std::deque<AcDbObjectId> selection{first, second};
    CopyMap copies;
    CopySelection(selection, copies);
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.count(second), 1u);
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());

    // The record's lock (the second one taken): the copy is made without the properties.
    TestHost::refuseLocks(1, 1);
    auto copy = Copy(first);
    ASSERT_TRUE(copy);
    // The line is on layer "Red", so a null layer shows that the properties were not read.
    EXPECT_TRUE(copy->layerId().isNull());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

// Having nothing to copy counts as success: the result is ResultOk, with no notice.
TEST_F(CopyTest, AnEmptySelectionMakesNothing)
{
    std::deque<AcDbObjectId> selection;
    CopyMap copies;
    EXPECT_EQ(CopySelection(selection, copies), ResultOk);
    EXPECT_TRUE(copies.empty());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

} // namespace
