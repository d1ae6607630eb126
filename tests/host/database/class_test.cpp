// Run-time classes: exact and kind-of tests, names, the typed open, and the
// registry's dictionary of classes.
#include <functional>
#include <memory>

#include "drawing_fixture.h"

namespace {

// Checks the host's run-time classes: the exact test with isA, the tests along the chain of
// parents with isKindOf and isDerivedFrom, the typed open that depends on them, and the registry's
// dictionary that finds a class by its name. The chain is tested from a table whose entities live
// outside a drawing, while the typed open works on one inside. Classes are compared by pointer
// throughout, so there must be one descriptor object for each class.
struct ClassCase {
    const char* name;
    // The caller owns the entity that this returns.
    std::function<AcDbEntity*()> make;
    AcRxClass* exact;
    // Ancestors only: the loop also requires isA to differ from each of them, so the exact class
    // must not be listed here.
    std::vector<AcRxClass*> kindOf;
    std::vector<AcRxClass*> notKindOf;
};

TEST(ClassTest, ExactAndKindOfTestsWalkTheClassChain)
{
    // Despite the names, neither the 2D nor the 3D polyline is a kind of AcDbPolyline, so a test
    // for that class does not catch them.
    const ClassCase cases[] = {
        {"2D polyline", [] { return new AcDb2dPolyline(); }, AcDb2dPolyline::desc(),
         {AcDbCurve::desc(), AcDbEntity::desc(), AcDbObject::desc(), AcRxObject::desc()},
         {AcDbPolyline::desc(), AcDb3dPolyline::desc()}},
        {"3D polyline", [] { return new AcDb3dPolyline(); }, AcDb3dPolyline::desc(), {AcDbCurve::desc()},
         {AcDb2dPolyline::desc(), AcDbPolyline::desc()}},
        {"derived polyline", [] { return new HostDerivedPolyline(); }, HostDerivedPolyline::desc(),
         {AcDbPolyline::desc(), AcDbCurve::desc()}, {AcDb2dPolyline::desc()}},
        {"ellipse", [] { return new AcDbEllipse(); }, AcDbEllipse::desc(), {AcDbCurve::desc()},
         {AcDbArc::desc(), AcDbCircle::desc()}},
        {"text", [] { return new AcDbText(); }, AcDbText::desc(), {AcDbEntity::desc()},
         {AcDbCurve::desc(), AcDbLine::desc()}},
        {"2D vertex", [] { return new AcDb2dVertex(); }, AcDb2dVertex::desc(), {AcDbVertex::desc(), AcDbEntity::desc()},
         {AcDbCurve::desc()}},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AcDbEntity> entity(c.make());
        EXPECT_EQ(entity->isA(), c.exact);
        for (AcRxClass* cls : c.kindOf) {
            EXPECT_TRUE(entity->isKindOf(cls)) << cls->name();
            EXPECT_NE(entity->isA(), cls) << "kind of, but not exactly " << cls->name();
        }
        for (AcRxClass* cls : c.notKindOf)
            EXPECT_FALSE(entity->isKindOf(cls)) << cls->name();
    }
}

TEST(ClassTest, ClassesKnowTheirNamesAndParents)
{
    EXPECT_STREQ(AcDbPolyline::desc()->name(), L"AcDbPolyline");
    EXPECT_STREQ(HostDerivedPolyline::desc()->name(), L"HostDerivedPolyline");
    EXPECT_EQ(HostDerivedPolyline::desc()->myParent(), AcDbPolyline::desc());
    // A class counts as derived from itself, which is why isKindOf also holds for the exact class.
    EXPECT_TRUE(AcDbLine::desc()->isDerivedFrom(AcDbLine::desc()));
    EXPECT_FALSE(AcDbEntity::desc()->isDerivedFrom(AcDbCurve::desc())) << "a parent is not kind of its child";
    EXPECT_FALSE(AcDbLine::desc()->isDerivedFrom(nullptr));
    // AcRxObject is the root; its null parent ends the walk up the chain.
    EXPECT_EQ(AcRxObject::desc()->myParent(), nullptr);
}

using TypedOpenTest = DrawingTest;

TEST_F(TypedOpenTest, OpeningAsTheWrongClassFailsAndLeavesNothingOpen)
{
    const AcDbObjectId id = addText();
    // A pointer that is not null, so that the null checked below must have been written by the
    // failed open.
    AcDbCurve* curve = reinterpret_cast<AcDbCurve*>(0x1);
    EXPECT_EQ(acdbOpenObject(curve, id, AcDb::kForRead), Acad::eNotThatKindOfClass);
    EXPECT_EQ(curve, nullptr);
    // The caller gets no pointer to close after the mismatch, so the open itself must leave the
    // object closed.
    EXPECT_EQ(db->openObjectCount(), 0);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    entity->close();
}

TEST(ClassDictionaryTest, HoldsEveryHostClassByName)
{
    TestHost::reset();
    // The cast gives null for an absent entry as well as for an object of another class, and the
    // check below stops the test before it is used.
    auto* classes = dynamic_cast<AcRxDictionary*>(acrxSysRegistry()->at(L"ClassDictionary"));
    ASSERT_NE(classes, nullptr);
    for (AcRxClass* cls : {AcDbLine::desc(), AcDbArc::desc(), AcDbCircle::desc(), AcDbPolyline::desc(),
                           AcDbSpline::desc(), AcDb2dPolyline::desc(), AcDb2dVertex::desc(),
                           AcDbLayerTableRecord::desc(), AcDbBlockTableRecord::desc(),
                           AcRxDynamicLinker::desc()})
        EXPECT_EQ(classes->at(cls->name()), cls) << cls->name();
    // Releases before 19 give the command stack's class only this way.
    auto* stackClass = dynamic_cast<AcRxClass*>(classes->at(L"AcEdCommandStack"));
    ASSERT_NE(stackClass, nullptr);
    EXPECT_EQ(TestHost::commandStack()->isA(), stackClass);
#if CORVANE_HOST_RELEASE >= 19
    EXPECT_EQ(AcEdCommandStack::desc(), stackClass);
#endif
    // An unknown name gives null and not an error, so a lookup must be checked before use.
    EXPECT_EQ(classes->at(L"NoSuchClass"), nullptr);
}

} // namespace
