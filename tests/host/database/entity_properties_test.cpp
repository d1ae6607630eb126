// The properties every entity carries: layer, linetype, colour (index and
// true colour), lineweight and linetype scale; their checks; copying them.
#include "drawing_fixture.h"

namespace {

using EntityPropertiesTest = DrawingTest;

TEST_F(EntityPropertiesTest, PropertiesSurviveADatabaseRoundTrip)
{
    const AcDbObjectId layer = addLayer(L"Walls");
    auto* text = new AcDbText();
    ASSERT_EQ(text->setLayer(layer), Acad::eOk);
    ASSERT_EQ(text->setLinetype(db->continuousLinetype()), Acad::eOk);
    ASSERT_EQ(text->setColorIndex(3), Acad::eOk);
    ASSERT_EQ(text->setLineWeight(AcDb::kLnWt050), Acad::eOk);
    ASSERT_EQ(text->setLinetypeScale(2.5), Acad::eOk);
    // From here on the database owns the text and add() has closed it, so the test reads it back
    // through its id and not through the old pointer.
    const AcDbObjectId id = add(text);

    AcDbEntity* read = nullptr;
    ASSERT_EQ(acdbOpenObject(read, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(read->layerId(), layer);
    EXPECT_EQ(read->linetypeId(), db->continuousLinetype());
    EXPECT_EQ(read->colorIndex(), 3);
    // An index from 1 to 255 makes the colour an indexed one, as opposed to ByLayer, ByBlock or a
    // true colour.
    EXPECT_EQ(read->color().colorMethod(), AcCmColor::kByACI);
    EXPECT_EQ(read->lineWeight(), AcDb::kLnWt050);
    EXPECT_DOUBLE_EQ(read->linetypeScale(), 2.5);
    read->close();
}

TEST_F(EntityPropertiesTest, ANewEntityTakesItsPropertiesFromItsLayer)
{
    // This text is on the stack and never joins a drawing, so its layer and block ids are null.
    // "By layer" shows in the colour index 256 and in the lineweight.
    AcDbText text;
    EXPECT_EQ(text.colorIndex(), 256);
    EXPECT_EQ(text.color().colorMethod(), AcCmColor::kByLayer);
    EXPECT_EQ(text.lineWeight(), AcDb::kLnWtByLayer);
    EXPECT_DOUBLE_EQ(text.linetypeScale(), 1.0);
    EXPECT_TRUE(text.layerId().isNull());
    EXPECT_TRUE(text.blockId().isNull());
}

TEST_F(EntityPropertiesTest, ATrueColourReportsTheNearestColourIndex)
{
    // Each row gives a true colour and the index expected for it. The match need not be exact:
    // (250, 250, 5) is 5 away from pure yellow (255, 255, 0) in each channel and still reports 2.
    struct Case {
        const char* name;
        Adesk::UInt8 r, g, b;
        Adesk::UInt16 index;
    } const cases[] = {
        {"pure red", 255, 0, 0, 1},
        {"almost yellow", 250, 250, 5, 2},
        {"pure blue", 0, 0, 255, 5},
        {"white", 255, 255, 255, 7},
        {"mid grey", 128, 128, 128, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcCmColor color;
        ASSERT_EQ(color.setRGB(c.r, c.g, c.b), Acad::eOk);
        EXPECT_EQ(color.colorMethod(), AcCmColor::kByColor);
        // The index is worked out from the RGB value, while the method stays kByColor. Reading it
        // does not turn the colour into an indexed one.
        EXPECT_EQ(color.colorIndex(), c.index);
        EXPECT_EQ(color.red(), c.r);

        AcDbText text;
        ASSERT_EQ(text.setColor(color), Acad::eOk);
        // The entity must keep the true colour itself and not just its nearest index, so both are
        // checked again after setColor.
        EXPECT_EQ(text.colorIndex(), c.index);
        EXPECT_TRUE(text.color().isByColor());
    }
}

TEST_F(EntityPropertiesTest, ColourIndexesMapToTheirMethods)
{
    AcCmColor color;
    // The valid range is 0 to 256, and its two ends are special: 0 means ByBlock and 256 means
    // ByLayer.
    ASSERT_EQ(color.setColorIndex(0), Acad::eOk);
    EXPECT_EQ(color.colorMethod(), AcCmColor::kByBlock);
    ASSERT_EQ(color.setColorIndex(256), Acad::eOk);
    EXPECT_EQ(color.colorMethod(), AcCmColor::kByLayer);
    ASSERT_EQ(color.setColorIndex(1), Acad::eOk);
    AcCmColor red;
    red.setRGB(255, 0, 0);
    // Both colours report index 1, so equality cannot rest on the index alone.
    EXPECT_NE(color, red) << "index 1 and the true colour red are different colours";
    // 257 is the first value past the range. The refused call leaves the index at 1, set before.
    EXPECT_EQ(color.setColorIndex(257), Acad::eOutOfRange);
    EXPECT_EQ(color.colorIndex(), 1);
}

TEST_F(EntityPropertiesTest, BadValuesAreRefusedAndChangeNothing)
{
    const AcDbObjectId layer = addLayer(L"Walls");
    AcDbText text;
    // A good layer is set first, so the check after the three refusals can tell "unchanged" from
    // "never set".
    ASSERT_EQ(text.setLayer(layer), Acad::eOk);
    // Three kinds of bad id, each with its own status: a null id, a live id of something other
    // than a layer, and an id that belongs to no live drawing.
    EXPECT_EQ(text.setLayer(AcDbObjectId()), Acad::eNullObjectId);
    EXPECT_EQ(text.setLayer(db->continuousLinetype()), Acad::eWrongObjectType);
    EXPECT_EQ(text.setLayer(TestHost::makeInvalidId()), Acad::eUnknownHandle);
    EXPECT_EQ(text.layerId(), layer);
    EXPECT_EQ(text.setLinetype(layer), Acad::eWrongObjectType);
    EXPECT_TRUE(text.linetypeId().isNull());
    EXPECT_EQ(text.setColorIndex(300), Acad::eOutOfRange);
    EXPECT_EQ(text.colorIndex(), 256);
    // Lineweights are a fixed list of values and 7 is not one of them. The cast gets it past the
    // compiler, so the check has to happen at run time.
    EXPECT_EQ(text.setLineWeight(static_cast<AcDb::LineWeight>(7)), Acad::eOutOfRange);
    EXPECT_EQ(text.lineWeight(), AcDb::kLnWtByLayer);
    // The scale must be above zero, so zero itself is refused along with negative values.
    EXPECT_EQ(text.setLinetypeScale(0.0), Acad::eOutOfRange);
    EXPECT_EQ(text.setLinetypeScale(-1.0), Acad::eOutOfRange);
    EXPECT_DOUBLE_EQ(text.linetypeScale(), 1.0);
}

TEST_F(EntityPropertiesTest, CopyingPropertiesTakesTheFiveAndNoMore)
{
    const AcDbObjectId layer = addLayer(L"Walls");
    AcDbText source(AcGePoint3d(1, 2, 3), L"source");
    source.setLayer(layer);
    // Each value set on the source differs from what a new entity has, so a property left out of
    // the copy would show up in the target.
    source.setLinetype(db->byBlockLinetype());
    AcCmColor orange;
    orange.setRGB(255, 128, 0);
    source.setColor(orange);
    source.setLineWeight(AcDb::kLnWt200);
    source.setLinetypeScale(0.5);

    AcDbText target(AcGePoint3d(), L"target");
    target.copyEntityPropertiesFrom(source);
    EXPECT_EQ(target.layerId(), layer);
    EXPECT_EQ(target.linetypeId(), db->byBlockLinetype());
    EXPECT_EQ(target.color(), orange);
    EXPECT_EQ(target.lineWeight(), AcDb::kLnWt200);
    EXPECT_DOUBLE_EQ(target.linetypeScale(), 0.5);
    // The text string and the position are not among the five. The source stands at x = 1, so 0.0
    // shows that the target kept its own place.
    EXPECT_STREQ(target.textString(), L"target");
    EXPECT_EQ(target.position().x, 0.0);
}

TEST_F(EntityPropertiesTest, GraphicsModifiedIsCountedOnlyWhenSet)
{
    const AcDbObjectId id = addText();
    AcAxDocLock lock;
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
    // Opening for write and passing false both leave the count at 0. Only the call with the
    // default argument raises it.
    entity->recordGraphicsModified(false);
    EXPECT_EQ(entity->graphicsModifiedCount(), 0);
    entity->recordGraphicsModified();
    EXPECT_EQ(entity->graphicsModifiedCount(), 1);
    entity->close();
}

TEST_F(EntityPropertiesTest, TheBaseGeometryReportsNotImplemented)
{
    AcDbText text;
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    EXPECT_EQ(text.getPlane(plane, planarity), Acad::eNotImplementedYet);
    AcGePoint3dArray points;
    EXPECT_EQ(text.intersectWith(&text, AcDb::kOnBothOperands, points), Acad::eNotImplementedYet);
    EXPECT_TRUE(points.isEmpty());

    AcDbEllipse ellipse;
    double param = 0.0;
    AcGePoint3d point;
    // The start point is found through the start parameter, so the status of the missing parameter
    // operation comes through unchanged in getStartPoint.
    EXPECT_EQ(ellipse.getStartParam(param), Acad::eNotImplementedYet);
    EXPECT_EQ(ellipse.getStartPoint(point), Acad::eNotImplementedYet);
    // isClosed returns a bool and cannot pass on a status, so a curve without parameters counts as
    // open.
    EXPECT_FALSE(ellipse.isClosed());
    AcDbVoidPtrArray pieces;
    // The array stays empty, so there are no pieces to delete here.
    EXPECT_EQ(ellipse.getSplitCurves(AcGePoint3dArray{AcGePoint3d()}, pieces), Acad::eNotImplementedYet);
    EXPECT_TRUE(pieces.isEmpty());
}

} // namespace
