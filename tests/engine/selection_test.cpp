// The selection: what it keeps, which block receives the pieces, and the
// excluded-layer report.
#include "engine/selection.h"

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "engine/result_codes.h"

namespace {

using P = AcGePoint3d;

// Runs the object selection on a test drawing and checks which ids are kept, which block is set to
// receive the pieces and what the user is told. A picked object is tested for its layer first and
// for its class second, so a layer can be reported for an object whose class is unwanted too. The
// accepted ids keep the order of picking, and the first accepted object that can be opened sets
// OwnerBlockId. Several tests select into the same CDivData again, because the block outlives a
// selection that sets none.
class SelectionTest : public DrawingTest {
protected:
    // For entities built directly instead of from a shape text; the layer is set before the entity
    // enters the drawing.
    AcDbObjectId AddOn(AcDbEntity* entity, AcDbObjectId layer)
    {
        entity->setLayer(layer);
        return AddEntity(entity);
    }
    std::vector<AcDbObjectId> Selected(const CDivData& data)
    {
        return std::vector<AcDbObjectId>(data.Selection.begin(), data.Selection.end());
    }
    // Builds the complete expected text with one line for each name in the given order, so a
    // repeated, absent or misplaced layer fails the comparison.
    static std::wstring Report(const std::vector<std::wstring>& names)
    {
        std::wstring text = L"Attention! A part of the selected objects\nplaced on the following locked layers:\n";
        for (const std::wstring& n : names)
            text += L"\nlayer name: \" " + n + L" \"";
        return text + L"\n\nAll these objects will not be processed.";
    }
};

TEST_F(SelectionTest, KeepsExactlyTheBreakableClassesInSelectionOrder)
{
    // The circle is made before the line but picked after it, so the expected order can only come
    // from the picking.
    const AcDbObjectId circle = Add("CIRCLE(0 0, 1)");
    const AcDbObjectId text = AddEntity(new AcDbText(P(0, 0, 0), L"t"));
    const AcDbObjectId line = Add("LINE(0 0, 1 0)");
    const AcDbObjectId ellipse = AddEntity(new AcDbEllipse(P(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5));
    const AcDbObjectId poly3d = AddEntity(new AcDb3dPolyline({P(0, 0, 0), P(1, 1, 1)}));
    // This class derives from AcDbPolyline and is still dropped: the selection asks for the exact
    // class, not for a kind of it.
    const AcDbObjectId derived = AddEntity(new HostDerivedPolyline());
    const AcDbObjectId arc = Add("ARC(0 0, 2, 0, 90)");
    const AcDbObjectId pl = Add("PLINE(0 0, 1 1)");
    const AcDbObjectId spline = Add("SPLINE(0 0, 1 1, 2 0)");
    const AcDbObjectId poly2d = Add("POLY2D(0 0, 1 1)");
    CDivData data;
    Select(data, {line, circle, text, ellipse, poly3d, derived, arc, pl, spline, poly2d});
    EXPECT_EQ(Selected(data), (std::vector<AcDbObjectId>{line, circle, arc, pl, spline, poly2d}));
    EXPECT_EQ(data.OwnerBlockId, db_->modelSpaceId());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
    EXPECT_EQ(TestHost::selectionPrompts(), std::vector<std::wstring>{L"Select objects to break:"});
    // The selection set must be released again by the time the selection returns.
    EXPECT_EQ(TestHost::openSelectionSets(), 0);
}

TEST_F(SelectionTest, CancellingThePromptEmptiesTheSelectionAndKeepsTheOwner)
{
    const AcDbObjectId line = Add("LINE(0 0, 1 0)");
    CDivData data;
    Select(data, {line});
    ASSERT_EQ(data.Selection.size(), 1u);
    TestHost::cancelSelection();
    // A cancelled prompt is no error. The result is ResultOk and the earlier selection is gone, so
    // callers have to look at whether Selection is empty.
    EXPECT_EQ(data.SelectObjects(), ResultOk);
    EXPECT_TRUE(data.Selection.empty());
    EXPECT_EQ(data.OwnerBlockId, db_->modelSpaceId());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(SelectionTest, ExcludedLayersAreReportedOnceEachInIdOrder)
{
    // The three flags after the name are frozen, locked and off, in that order; one of them is
    // enough to exclude a layer.
    const AcDbObjectId locked = AddLayer(L"Locked", false, true, false);
    const AcDbObjectId frozen = AddLayer(L"Frozen", true, false, false);
    const AcDbObjectId lockedOff = AddLayer(L"LockedOff", false, true, true);
    const AcDbObjectId usable = AddLayer(L"Usable");
    const AcDbObjectId arc1 = Add("ARC(0 0, 1, 0, 90)", lockedOff);
    const AcDbObjectId arc2 = Add("ARC(0 0, 2, 0, 90)", lockedOff);
    const AcDbObjectId text = AddOn(new AcDbText(P(0, 0, 0), L"t"), frozen);
    const AcDbObjectId line = Add("LINE(0 0, 1 0)", usable);
    const AcDbObjectId circle = Add("CIRCLE(0 0, 1)", locked);
    CDivData data;
    // The layers are met in the order LockedOff, Frozen, Locked, the reverse of their ids, and
    // LockedOff is met twice.
    Select(data, {arc1, text, arc2, line, circle});
    EXPECT_EQ(Selected(data), std::vector<AcDbObjectId>{line});
    // Id order (the order the layers were made), not name or selection order;
    // the text's layer is listed although its class would drop it anyway.
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{Report({L"Locked", L"Frozen", L"LockedOff"})});
    const auto boxes = TestHost::messageBoxes();
    // All the excluded layers share one box instead of having one each.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Corvane Message");
    EXPECT_EQ(boxes[0].type, 0x30u);
}

TEST_F(SelectionTest, TheFirstAcceptedObjectChoosesTheBlock)
{
    const AcDbObjectId locked = AddLayer(L"L1", false, true, false);
    // The first pick lies in model space but is rejected for its layer, so it has no say in the
    // block; the paper space line after it decides.
    const AcDbObjectId inModel = Add("LINE(0 0, 1 0)", locked);
    const AcDbObjectId inPaper = AddEntity(new AcDbLine(P(0, 0, 0), P(1, 0, 0)), db_->paperSpaceId());
    const AcDbObjectId text = AddEntity(new AcDbText(P(0, 0, 0), L"t"));
    CDivData data;
    Select(data, {inModel, inPaper});
    EXPECT_EQ(data.OwnerBlockId, db_->paperSpaceId());
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{Report({L"L1"})});

    // A new selection that accepts nothing keeps the block; one that does sets it again.
    Select(data, {text});
    EXPECT_TRUE(data.Selection.empty());
    EXPECT_EQ(data.OwnerBlockId, db_->paperSpaceId());
    Select(data, {Add("LINE(5 5, 6 6)")});
    EXPECT_EQ(data.OwnerBlockId, db_->modelSpaceId());
}

TEST_F(SelectionTest, ObjectsAndLayersThatCannotBeOpened)
{
    // The layer is frozen, so its objects would be excluded if it could be opened. The failed open
    // is what lets the line through, while the text still falls to the class test.
    const AcDbObjectId layer = AddLayer(L"Hidden", true, false, false);
    const AcDbObjectId unopened = Add("LINE(0 0, 1 0)");
    const AcDbObjectId onBadLayer = Add("LINE(0 1, 1 1)", layer);
    const AcDbObjectId textOnBadLayer = AddOn(new AcDbText(P(0, 0, 0), L"t"), layer);
    TestHost::failOpen(unopened);
    TestHost::failOpen(layer);
    CDivData data;
    Select(data, {unopened, onBadLayer, textOnBadLayer});
    // The unopened id stays untested; a layer that cannot be opened lets the
    // object be judged by its class alone.
    EXPECT_EQ(Selected(data), (std::vector<AcDbObjectId>{unopened, onBadLayer}));
    EXPECT_EQ(TestHost::messageBoxTexts(),
              (std::vector<std::wstring>{L"PointerObject error #1138", L"PointerObject error #1138"}));
    // This comes from onBadLayer, the first pick that could be opened. The id unopened is kept,
    // but its block cannot be read.
    EXPECT_EQ(data.OwnerBlockId, db_->modelSpaceId());

    // An id that cannot be opened, alone, leaves the block as it was.
    Select(data, {AddEntity(new AcDbLine(P(0, 0, 0), P(1, 0, 0)), db_->paperSpaceId())});
    // Paper space differs from the model space in which unopened lies, so a block wrongly taken
    // from that id would show below.
    ASSERT_EQ(data.OwnerBlockId, db_->paperSpaceId());
    Select(data, {unopened});
    EXPECT_EQ(Selected(data), std::vector<AcDbObjectId>{unopened});
    EXPECT_EQ(data.OwnerBlockId, db_->paperSpaceId());
}

TEST_F(SelectionTest, ALayerThatCannotBeOpenedForTheReportGetsNoLine)
{
    const AcDbObjectId frozen = AddLayer(L"Frozen", true, false, false);
    const AcDbObjectId locked = AddLayer(L"Locked", false, true, false);
    const AcDbObjectId onFrozen = Add("LINE(0 0, 1 0)", frozen);
    const AcDbObjectId onLocked = Add("LINE(0 1, 1 1)", locked);
    // The layer test opens the first layer; the report's open of it fails.
    TestHost::failOpen(frozen, Acad::eInvalidOpenState, /*skip=*/1);
    CDivData data;
    Select(data, {onFrozen, onLocked});
    // Both objects are excluded all the same. The failed open costs the frozen layer its line in
    // the report and brings no notice of its own.
    EXPECT_TRUE(data.Selection.empty());
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{Report({L"Locked"})});
}

TEST_F(SelectionTest, TheLayerTestOnItsOwn)
{
    // The test adds the id of an excluded layer to this set, from which the report can later be
    // made.
    ExcludedLayerSet set;
    // A null entity counts as not excluded and adds nothing.
    EXPECT_FALSE(IsOnExcludedLayer(nullptr, set));
    const AcDbObjectId off = AddLayer(L"Off", false, false, true);
    AcDbLine lineOnOff(P(0, 0, 0), P(1, 0, 0));
    lineOnOff.setLayer(off);
    EXPECT_TRUE(IsOnExcludedLayer(&lineOnOff, set));
    // Asking again gives the same answer, and the set still holds the layer once.
    EXPECT_TRUE(IsOnExcludedLayer(&lineOnOff, set));
    EXPECT_EQ(set.size(), 1u);
    // Without a layer there is nothing to exclude, so the line passes.
    AcDbLine lineWithoutLayer(P(0, 0, 0), P(1, 0, 0));
    EXPECT_FALSE(IsOnExcludedLayer(&lineWithoutLayer, set));
}

} // namespace
