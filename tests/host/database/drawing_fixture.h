// A fresh drawing for each test: the working database, the test host reset,
// and helpers that add layers and entities the way a drawing is built
// (under a document lock, then closed). At the end of each test no object
// may be left open and no host rule may have been broken, unless the test
// says it expects violations.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/test_host.h"

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHost::reset();
        db = std::make_unique<AcDbDatabase>();
        TestHost::setWorkingDatabase(db.get());
    }

    void TearDown() override
    {
        if (expectCleanEnd) {
            EXPECT_EQ(db->openObjectCount(), 0) << "objects left open";
            EXPECT_EQ(TestHost::violations(), std::vector<std::wstring>());
        }
        db.reset();
        TestHost::reset();
    }

    // Appends to the block (model space by default) and closes the entity.
    AcDbObjectId add(AcDbEntity* entity, AcDbObjectId block = AcDbObjectId())
    {
        AcAxDocLock lock(db.get());
        AcDbBlockTableRecord* record = nullptr;
        EXPECT_EQ(acdbOpenObject(record, block.isNull() ? db->modelSpaceId() : block, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(record->appendAcDbEntity(id, entity), Acad::eOk);
        entity->close();
        record->close();
        return id;
    }

    AcDbObjectId addText(const wchar_t* text = L"note") { return add(new AcDbText(AcGePoint3d(), text)); }

    AcDbObjectId addLayer(const wchar_t* name, bool frozen = false, bool locked = false, bool off = false)
    {
        auto* layer = new AcDbLayerTableRecord();
        layer->setName(name);
        layer->setIsFrozen(frozen);
        layer->setIsLocked(locked);
        layer->setIsOff(off);
        AcDbObjectId id;
        EXPECT_EQ(db->addSymbolTableRecord(id, layer), Acad::eOk);
        layer->close();
        return id;
    }

    AcDbObjectId addBlock(const wchar_t* name)
    {
        auto* block = new AcDbBlockTableRecord();
        block->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(db->addSymbolTableRecord(id, block), Acad::eOk);
        block->close();
        return id;
    }

    // Erases the object under a document lock.
    void eraseObject(AcDbObjectId id)
    {
        AcAxDocLock lock(db.get());
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(obj->erase(), Acad::eOk);
        obj->close();
    }

    std::unique_ptr<AcDbDatabase> db;
    bool expectCleanEnd = true;
};
