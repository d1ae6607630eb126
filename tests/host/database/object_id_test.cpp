// Object ids: validity, the order the engine's maps use, equality and how
// an id prints.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>

#include "drawing_fixture.h"

namespace {

using ObjectIdTest = DrawingTest;

TEST_F(ObjectIdTest, OrderIsCreationOrderWithinADrawingAndNullFirst)
{
    std::vector<AcDbObjectId> created;
    for (int i = 0; i < 5; ++i)
        created.push_back(addText());
    // The five ids out of order with a null id among them. After sorting, null must be at index 0,
    // so the comparison with the creation order starts one place further on.
    std::vector<AcDbObjectId> shuffled = {created[3], AcDbObjectId(), created[0], created[4], created[2], created[1]};
    std::sort(shuffled.begin(), shuffled.end(), c5ObjIdIsLessThan);
    EXPECT_TRUE(shuffled[0].isNull());
    EXPECT_TRUE(std::equal(created.begin(), created.end(), shuffled.begin() + 1));

    for (std::size_t i = 0; i + 1 < created.size(); ++i) {
        EXPECT_TRUE(c5ObjIdIsLessThan(created[i], created[i + 1]));
        EXPECT_FALSE(c5ObjIdIsLessThan(created[i + 1], created[i]));
        // Within one drawing the handles grow in the same order as the ids.
        EXPECT_LT(created[i].handle().value(), created[i + 1].handle().value());
    }
    // An id is not less than itself. std::sort and std::map need this of any ordering they are
    // given.
    EXPECT_FALSE(c5ObjIdIsLessThan(created[0], created[0]));
}

TEST_F(ObjectIdTest, IdsOfTwoDrawingsOrderByDrawingAndNeverCollide)
{
    // Created after the fixture's drawing and alive beside it, so the two drawings have an age
    // order.
    AcDbDatabase later;
    // Both drawings hand out the same handles; the ids must still differ.
    const AcDbObjectId here = addText();
    const AcDbObjectId there = later.layerZero();
    const AcDbObjectId hereZero = db->layerZero();
    EXPECT_EQ(hereZero.handle(), there.handle());
    EXPECT_FALSE(c5ObjIdIsEqualTo(hereZero, there));
    // The text was made after its drawing's layer zero, so its handle is above the one in there.
    // It still sorts first, which shows that the drawing counts before the handle.
    EXPECT_TRUE(c5ObjIdIsLessThan(here, there)) << "the older drawing's ids come first";
    EXPECT_FALSE(c5ObjIdIsLessThan(there, here));

    std::map<AcDbObjectId, int> keyed;
    keyed[there] = 1;
    keyed[hereZero] = 2;
    keyed[here] = 3;
    // Two of the three keys have equal handles, so a map that compared handles alone would end up
    // with two entries.
    EXPECT_EQ(keyed.size(), 3u);
}

TEST_F(ObjectIdTest, EqualityIsIdentityOfTheObject)
{
    const AcDbObjectId id = addText();
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(c5ObjIdIsEqualTo(obj->objectId(), id));
    obj->close();
    AcDbObjectId found;
    // The false argument means look up only: an unknown handle is reported and no stub is made for
    // it.
    ASSERT_EQ(db->getAcDbObjectId(found, false, id.handle()), Acad::eOk);
    EXPECT_TRUE(c5ObjIdIsEqualTo(found, id));
    EXPECT_FALSE(c5ObjIdIsEqualTo(id, AcDbObjectId()));
}

// A handle named ahead of the ones handed out, and one named below it
// afterwards: each finds its own stub, and new objects go on above both.
TEST_F(ObjectIdTest, HandlesNamedOutOfOrderEachFindTheirOwnObject)
{
    const AcDbObjectId first = addText();
    AcDbObjectId high;
    AcDbObjectId low;
    // With true, an unknown handle gets a stub, and so a usable id, although no object stands
    // behind it yet.
    ASSERT_EQ(db->getAcDbObjectId(high, true, AcDbHandle(0x4000)), Acad::eOk);
    ASSERT_EQ(db->getAcDbObjectId(low, true, AcDbHandle(0x3000)), Acad::eOk);
    const AcDbObjectId next = addText();
    // The next handle is one above the highest named, 0x4000. Naming 0x3000 afterwards must not
    // move the counter back.
    EXPECT_EQ(next.handle().value(), 0x4001u);
    for (const AcDbObjectId& id : {first, high, low, next}) {
        AcDbObjectId found;
        ASSERT_EQ(db->getAcDbObjectId(found, false, id.handle()), Acad::eOk);
        EXPECT_TRUE(c5ObjIdIsEqualTo(found, id)) << id.handle().value();
    }
    AcDbObjectId again;
    ASSERT_EQ(db->getAcDbObjectId(again, true, AcDbHandle(0x3000)), Acad::eOk);
    EXPECT_TRUE(c5ObjIdIsEqualTo(again, low)) << "named twice, one stub";
    AcDbObjectId missing;
    // 0x3001 lies between the two named handles but was never named itself, so the lookup must not
    // settle for a neighbour.
    EXPECT_EQ(db->getAcDbObjectId(missing, false, AcDbHandle(0x3001)), Acad::eUnknownHandle);
}

TEST_F(ObjectIdTest, ValidWhileItsDrawingLives)
{
    EXPECT_FALSE(AcDbObjectId().isValid());
    EXPECT_FALSE(TestHost::makeInvalidId().isValid());
    // An id can be invalid without being null, so isNull() alone does not tell whether an id can
    // be used.
    EXPECT_FALSE(TestHost::makeInvalidId().isNull());

    AcDbObjectId erased = addText();
    eraseObject(erased);
    EXPECT_TRUE(erased.isValid()) << "an erased object's id stays valid";

    AcDbObjectId gone;
    {
        AcDbDatabase closedLater;
        gone = closedLater.modelSpaceId();
        EXPECT_TRUE(gone.isValid());
        EXPECT_EQ(gone.database(), &closedLater);
    }
    // The id outlives its drawing. It must notice this and give a null database, not a pointer to
    // the destroyed one.
    EXPECT_FALSE(gone.isValid());
    EXPECT_EQ(gone.database(), nullptr);
    AcDbObject* obj = nullptr;
    EXPECT_EQ(acdbOpenAcDbObject(obj, gone, AcDb::kForRead), Acad::eUnknownHandle);
}

TEST_F(ObjectIdTest, PrintsAsItsStubPointerInHexadecimal)
{
    const AcDbObjectId id = addText();
    std::wostringstream printed, expected;
    printed << id;
    // The expected text comes from the stream's own pointer output, because its form, such as a 0x
    // prefix, differs between platforms.
    expected << static_cast<const void*>(static_cast<AcDbStub*>(id));
    EXPECT_EQ(printed.str(), expected.str());
    // Read back as a hexadecimal number, it is the stub's address.
    std::wistringstream readBack(printed.str());
    std::uintptr_t value = 0;
    // Reading with std::hex accepts the number with or without a 0x prefix.
    readBack >> std::hex >> value;
    EXPECT_EQ(value, reinterpret_cast<std::uintptr_t>(static_cast<AcDbStub*>(id))) << printed.str();
}

TEST_F(ObjectIdTest, HandlesPrintInUpperCaseHexadecimal)
{
    EXPECT_EQ(AcDbHandle(0x2AF).toString(), L"2AF");
    // The next object gets exactly this handle and later ones go on from there, so a value below
    // those already handed out is refused.
    ASSERT_EQ(db->setNextHandle(0xBEEF), Acad::eOk);
    EXPECT_EQ(addText().handle().toString(), L"BEEF");
    EXPECT_EQ(db->setNextHandle(0x10), Acad::eInvalidInput) << "handles only grow";
}

} // namespace
