// The drawing's tables: what a new drawing holds, adding and finding
// layers, linetypes and blocks, names, and appending entities to blocks.
#include <cwchar>

#include "drawing_fixture.h"

namespace {

using SymbolTableTest = DrawingTest;

// Opens the record through the base class, so one helper serves layers, linetypes and blocks. On
// failure it returns a text that matches no expected name, so the comparison fails and shows why.
std::wstring nameOf(AcDbObjectId id)
{
    AcDbSymbolTableRecord* record = nullptr;
    if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk)
        return L"<not opened>";
    // Copied into a string of its own before the record is closed.
    std::wstring name = record->name();
    record->close();
    return name;
}

TEST_F(SymbolTableTest, ANewDrawingHoldsTheStandardRecords)
{
    EXPECT_EQ(nameOf(db->modelSpaceId()), L"*Model_Space");
    EXPECT_EQ(nameOf(db->paperSpaceId()), L"*Paper_Space");
    EXPECT_EQ(nameOf(db->layerZero()), L"0");
    EXPECT_EQ(nameOf(db->byLayerLinetype()), L"ByLayer");
    EXPECT_EQ(nameOf(db->byBlockLinetype()), L"ByBlock");
    EXPECT_EQ(nameOf(db->continuousLinetype()), L"Continuous");
    EXPECT_EQ(db->layerIds(), std::vector<AcDbObjectId>{db->layerZero()});
    // The order counts here: model space comes before paper space.
    EXPECT_EQ(db->blockIds(), (std::vector<AcDbObjectId>{db->modelSpaceId(), db->paperSpaceId()}));
    EXPECT_EQ(db->linetypeIds().size(), 3u);
}

TEST_F(SymbolTableTest, RecordsAreFoundByNameWhateverTheCase)
{
    const AcDbObjectId walls = addLayer(L"Walls", /*frozen=*/true);
    EXPECT_EQ(db->findLayer(L"walls"), walls);
    EXPECT_EQ(db->findLayer(L"WALLS"), walls);
    EXPECT_TRUE(db->findLayer(L"Doors").isNull());
    EXPECT_TRUE(db->findBlock(L"Walls").isNull()) << "each table has its own names";
    // The records that a new drawing brings along are found without regard to case too.
    EXPECT_EQ(db->findLinetype(L"continuous"), db->continuousLinetype());

    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, walls, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(layer->isFrozen());
    EXPECT_FALSE(layer->isLocked());
    EXPECT_FALSE(layer->isOff());
    layer->close();
}

TEST_F(SymbolTableTest, EachLayerStateIsKeptApart)
{
    // The last case sets two flags at once, which would show one state overwriting another.
    struct Case {
        const wchar_t* name;
        bool frozen, locked, off;
    } const cases[] = {
        {L"usable", false, false, false}, {L"frozen", true, false, false}, {L"locked", false, true, false},
        {L"off", false, false, true},     {L"locked and off", false, true, true},
    };
    for (const Case& c : cases) {
        // Narrows the name character by character for the trace message, which works because the
        // names are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        AcDbLayerTableRecord* layer = nullptr;
        ASSERT_EQ(acdbOpenObject(layer, addLayer(c.name, c.frozen, c.locked, c.off), AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(layer->isFrozen(), c.frozen);
        EXPECT_EQ(layer->isLocked(), c.locked);
        EXPECT_EQ(layer->isOff(), c.off);
        layer->close();
    }
}

TEST_F(SymbolTableTest, AddingRefusesDuplicatesAndStrangers)
{
    addLayer(L"Walls");
    auto* twin = new AcDbLayerTableRecord();
    twin->setName(L"WALLS");
    AcDbObjectId id;
    // The clash with "Walls" comes up when the record is added, not when it is named, since the
    // twin was in no table at that time.
    EXPECT_EQ(db->addSymbolTableRecord(id, twin), Acad::eDuplicateKey);
    EXPECT_TRUE(id.isNull());
    twin->close(); // in no database: disposed of

    auto* unnamed = new AcDbLinetypeTableRecord();
    // A record needs a name before it can be added.
    EXPECT_EQ(db->addSymbolTableRecord(id, unnamed), Acad::eInvalidInput);
    unnamed->close();
    EXPECT_EQ(db->addSymbolTableRecord(id, nullptr), Acad::eNullObjectPointer);

    AcDbLayerTableRecord* zero = nullptr;
    ASSERT_EQ(acdbOpenObject(zero, db->layerZero(), AcDb::kForRead), Acad::eOk);
    // Layer "0" is both resident and a name already taken; the answer is that it is already in the
    // database.
    EXPECT_EQ(db->addSymbolTableRecord(id, zero), Acad::eAlreadyInDb);
    zero->close();
}

TEST_F(SymbolTableTest, RenamingKeepsNamesUnique)
{
    const AcDbObjectId walls = addLayer(L"Walls");
    const AcDbObjectId doors = addLayer(L"Doors");
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, doors, AcDb::kForWrite), Acad::eOk);
    // In contrast to a loose record, a resident one has its new name checked against the table at
    // once, again without regard to case.
    EXPECT_EQ(layer->setName(L"walls"), Acad::eDuplicateKey);
    EXPECT_EQ(layer->setName(L""), Acad::eInvalidInput);
    EXPECT_EQ(layer->setName(L"Windows"), Acad::eOk);
    layer->close();
    // The lookup follows the new name to the same id, and the old name no longer finds anything.
    EXPECT_EQ(db->findLayer(L"Windows"), doors);
    EXPECT_TRUE(db->findLayer(L"Doors").isNull());
    EXPECT_EQ(db->findLayer(L"Walls"), walls);
}

TEST_F(SymbolTableTest, GetNameHandsOutACopyThatTheCallerReleases)
{
    const AcDbObjectId id = addLayer(L"Ground floor");
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, id, AcDb::kForRead), Acad::eOk);
    // The pointer type picks the overload: a plain ACHAR* receives a copy for the caller to
    // release, a const ACHAR* receives the record's own string.
    ACHAR* copy = nullptr;
    ASSERT_EQ(layer->getName(copy), Acad::eOk);
    const ACHAR* inside = nullptr;
    ASSERT_EQ(layer->getName(inside), Acad::eOk);
    // Closed before the copy is read, because the copy must not depend on the open record.
    layer->close();
    EXPECT_STREQ(copy, L"Ground floor");
    // Compares only the addresses; the record's own string is not read after the close.
    EXPECT_NE(copy, inside);
    // Frees the copy and sets the pointer to null.
    acutDelString(copy);
    EXPECT_EQ(copy, nullptr);
}

using AppendTest = DrawingTest;

TEST_F(AppendTest, AnAppendedEntityBelongsToItsBlockAndIsOpenForWrite)
{
    const AcDbObjectId layer = addLayer(L"Walls");
    const AcDbObjectId detail = addBlock(L"Detail");
    AcAxDocLock lock;
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, detail, AcDb::kForWrite), Acad::eOk);
    auto* plain = new AcDbText();
    auto* onLayer = new AcDbText();
    // Layer and linetype are set while the text is still in no drawing; the append must keep them
    // and fill in defaults only where nothing was set.
    onLayer->setLayer(layer);
    onLayer->setLinetype(db->continuousLinetype());
    AcDbObjectId plainId, onLayerId;
    ASSERT_EQ(block->appendAcDbEntity(plainId, plain), Acad::eOk);
    ASSERT_EQ(block->appendAcDbEntity(onLayerId, onLayer), Acad::eOk);

    EXPECT_EQ(plain->objectId(), plainId);
    EXPECT_EQ(plain->database(), db.get());
    EXPECT_TRUE(plain->isWriteEnabled());
    EXPECT_EQ(plain->blockId(), detail);
    // A host gives an entity without layer or linetype the drawing's defaults.
    EXPECT_EQ(plain->layerId(), db->layerZero());
    EXPECT_EQ(plain->linetypeId(), db->byLayerLinetype());
    EXPECT_EQ(onLayer->layerId(), layer);
    EXPECT_EQ(onLayer->linetypeId(), db->continuousLinetype());
    // The block lists its entities in the order they were appended.
    EXPECT_EQ(block->entityIds(), (std::vector<AcDbObjectId>{plainId, onLayerId}));
    // An appended entity stays open for write until its caller closes it.
    plain->close();
    onLayer->close();
    block->close();
}

TEST_F(AppendTest, AppendRefusesWhatItCannotTake)
{
    expectCleanEnd = false; // appending to a read-only block is a recorded breach
    const AcDbObjectId resident = addText();
    AcAxDocLock lock;
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    auto* loose = new AcDbText();
    // Seeded with a real id, so the null check below shows that the refused append cleared it.
    AcDbObjectId id = resident;
    EXPECT_EQ(block->appendAcDbEntity(id, loose), Acad::eNotOpenForWrite);
    EXPECT_TRUE(id.isNull());
    // The refused text still belongs to the caller, who closes it at the end of the test.
    EXPECT_EQ(loose->database(), nullptr);
    // With the block now open for write, the refusals that follow can only come from the entity
    // that is passed in.
    ASSERT_EQ(block->upgradeOpen(), Acad::eOk);

    AcDbEntity* inDrawing = nullptr;
    ASSERT_EQ(acdbOpenObject(inDrawing, resident, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(block->appendAcDbEntity(id, inDrawing), Acad::eAlreadyInDb);
    inDrawing->close();
    EXPECT_EQ(block->appendAcDbEntity(id, nullptr), Acad::eNullObjectPointer);
    // None of the three refused appends left a trace in the block.
    EXPECT_EQ(block->entityIds(), std::vector<AcDbObjectId>{resident});
    block->close();
    loose->close();
    // Nothing may still be open, neither the block nor either text.
    EXPECT_EQ(db->openObjectCount(), 0);
}

} // namespace
