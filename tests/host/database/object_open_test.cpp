// Opening objects by id: modes, the statuses of refused opens, upgrade to
// write, erase and close.
#include <atomic>
#include <thread>

#include "drawing_fixture.h"

namespace {

using OpenObjectTest = DrawingTest;

// One row: an object is held open in the first mode and opened again in the second, with the
// status that the second open must return.
struct SecondOpenCase {
    const char* name;
    AcDb::OpenMode first;
    AcDb::OpenMode second;
    Acad::ErrorStatus expected;
};

TEST_F(OpenObjectTest, SecondOpenFollowsManyReadersOrOneWriter)
{
    // A refusal names the mode in which the object is already open, not the one asked for: read
    // then write gives eWasOpenedForRead.
    const SecondOpenCase cases[] = {
        {"read then read", AcDb::kForRead, AcDb::kForRead, Acad::eOk},
        {"read then write", AcDb::kForRead, AcDb::kForWrite, Acad::eWasOpenedForRead},
        {"write then read", AcDb::kForWrite, AcDb::kForRead, Acad::eWasOpenedForWrite},
        {"write then write", AcDb::kForWrite, AcDb::kForWrite, Acad::eWasOpenedForWrite},
    };
    // One text serves all four rows, so each row must close what it opened. The open count at the
    // end of the loop checks that.
    const AcDbObjectId id = addText();
    for (const SecondOpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbObject* first = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(first, id, c.first), Acad::eOk);
        // A marker that is not null and never dereferenced. It shows that a refused open sets the
        // pointer to null and does not leave it as it was.
        AcDbObject* second = reinterpret_cast<AcDbObject*>(0x1);
        EXPECT_EQ(acdbOpenAcDbObject(second, id, c.second), c.expected);
        if (c.expected == Acad::eOk) {
            EXPECT_EQ(second, first) << "every opener gets the same object";
            // Each successful open needs its own close, even though both pointers are the same
            // object.
            second->close();
        } else {
            EXPECT_EQ(second, nullptr);
        }
        // The second attempt, granted or refused, must not change the mode of the first opening.
        EXPECT_EQ(first->isWriteEnabled(), c.first == AcDb::kForWrite);
        first->close();
        EXPECT_EQ(db->openObjectCount(), 0);
    }
}

TEST_F(OpenObjectTest, RefusedOpensSayWhy)
{
    const AcDbObjectId erased = addText();
    eraseObject(erased);
    AcDbObjectId reserved;
    // Asking for an unknown handle with createIfNotFound gives an id that is valid but has no
    // object behind it.
    ASSERT_EQ(db->getAcDbObjectId(reserved, /*createIfNotFound=*/true, AcDbHandle(0x4000)), Acad::eOk);

    struct Case {
        const char* name;
        AcDbObjectId id;
        Acad::ErrorStatus expected;
    } const cases[] = {
        {"null id", AcDbObjectId(), Acad::eNullObjectId},
        {"id of no live drawing", TestHost::makeInvalidId(), Acad::eUnknownHandle},
        {"handle without an object", reserved, Acad::eUnknownHandle},
        {"erased object", erased, Acad::eWasErased},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbObject* obj = reinterpret_cast<AcDbObject*>(0x1);
        EXPECT_EQ(acdbOpenAcDbObject(obj, c.id, AcDb::kForRead), c.expected);
        EXPECT_EQ(obj, nullptr);
    }
}

TEST_F(OpenObjectTest, ErasedObjectOpensOnlyWhenAskedFor)
{
    const AcDbObjectId id = addText();
    eraseObject(id);
    EXPECT_TRUE(id.isErased());
    AcDbObject* obj = nullptr;
    // The plain open of an erased object is refused with eWasErased. With openErased it succeeds,
    // and the object itself still says that it is erased.
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead, /*openErased=*/true), Acad::eOk);
    EXPECT_TRUE(obj->isErased());
    obj->close();
}

TEST_F(OpenObjectTest, UpgradeTurnsTheOnlyReaderIntoTheWriter)
{
    const AcDbObjectId id = addText();
    AcAxDocLock lock(db.get());
    AcDbObject* reader = nullptr;
    AcDbObject* other = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(reader, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(other, id, AcDb::kForRead), Acad::eOk);
    // Both readers hold the object, so neither can become the writer. The failed call leaves this
    // one open for read.
    EXPECT_EQ(reader->upgradeOpen(), Acad::eHadMultipleReaders);
    EXPECT_FALSE(reader->isWriteEnabled());

    other->close();
    // With the other reader gone the upgrade goes through. A second upgrade is not a silent
    // success but reports that the object is already open for write.
    EXPECT_EQ(reader->upgradeOpen(), Acad::eOk);
    EXPECT_TRUE(reader->isWriteEnabled());
    EXPECT_EQ(reader->upgradeOpen(), Acad::eWasOpenedForWrite);
    AcDbObject* late = nullptr;
    // After the upgrade the object counts as open for write, so new readers are turned away as
    // well.
    EXPECT_EQ(acdbOpenAcDbObject(late, id, AcDb::kForRead), Acad::eWasOpenedForWrite);

    // One close ends the upgraded opening.
    EXPECT_EQ(reader->close(), Acad::eOk);
    EXPECT_EQ(db->openObjectCount(), 0);
}

TEST_F(OpenObjectTest, EraseNeedsWriteAndMarksTheObjectOnly)
{
    expectCleanEnd = false; // the read-only erase is a recorded breach
    const AcDbObjectId id = addText(L"kept");
    AcAxDocLock lock(db.get());
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
    // Opened for read, the object refuses the erase and stays as it was. The attempt is also
    // recorded, and it is the one violation counted at the end.
    EXPECT_EQ(obj->erase(), Acad::eNotOpenForWrite);
    EXPECT_FALSE(obj->isErased());
    ASSERT_EQ(obj->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(obj->erase(), Acad::eOk);
    // A second erase returns a status of its own and is not recorded as a violation.
    EXPECT_EQ(obj->erase(), Acad::eWasErased);
    obj->close();

    // The erased object stays in its block and keeps its data.
    AcDbText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, id, AcDb::kForRead, /*openErased=*/true), Acad::eOk);
    EXPECT_STREQ(text->textString(), L"kept");
    text->close();
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(space->entityIds(), std::vector<AcDbObjectId>{id});
    space->close();

    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite, /*openErased=*/true), Acad::eOk);
    // Erasing can be undone. The object is still erased at this point, so it has to be opened with
    // openErased, and for write.
    EXPECT_EQ(obj->erase(/*erasing=*/false), Acad::eOk);
    obj->close();
    EXPECT_FALSE(id.isErased());
    EXPECT_EQ(TestHost::violations().size(), 1u);
}

// A text that counts its destructions, to see what close() disposes of.
class CountedText : public AcDbText {
public:
    // The counter is held by reference, so it must outlive the text, including one that is
    // destroyed only when its database is.
    explicit CountedText(int& deaths) : deaths_(deaths) {}
    ~CountedText() override { ++deaths_; }

private:
    int& deaths_;
};

TEST_F(OpenObjectTest, CloseDisposesOfAnObjectInNoDatabaseOnly)
{
    int deaths = 0;
    (new CountedText(deaths))->close();
    // The text was never added to a database, so close() deleted it and its pointer may not be
    // used again.
    EXPECT_EQ(deaths, 1);

    // add() closes the text as well, but now the database owns it, so the count stays at 1.
    const AcDbObjectId id = add(new CountedText(deaths));
    EXPECT_EQ(deaths, 1) << "a database object belongs to its database";
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
    obj->close();
    // Destroying the database destroys its objects, which brings the count to 2. This has to
    // happen here, while deaths still exists.
    db.reset();
    EXPECT_EQ(deaths, 2);
    // TearDown asks db for its open objects, so the test must not end with a null db.
    db = std::make_unique<AcDbDatabase>();
}

TEST_F(OpenObjectTest, OpenedObjectsAreCountedUntilClosed)
{
    const AcDbObjectId a = addText();
    const AcDbObjectId b = addText();
    AcDbObject* first = nullptr;
    AcDbObject* again = nullptr;
    AcDbObject* second = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(first, a, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(again, a, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(second, b, AcDb::kForWrite), Acad::eOk);
    // Objects are counted, not openings: one text is open twice and the other once, which makes 2.
    EXPECT_EQ(db->openObjectCount(), 2);
    first->close();
    EXPECT_EQ(db->openObjectCount(), 2) << "one reader still holds it";
    again->close();
    second->close();
    EXPECT_EQ(db->openObjectCount(), 0);
}

TEST_F(OpenObjectTest, AnotherThreadCannotOpenWhatOneThreadWrites)
{
    const AcDbObjectId id = addText();
    AcDbObject* writer = nullptr;
    // No document lock is taken here. Opening for write without changing anything is not a
    // violation, and TearDown checks that none was recorded.
    ASSERT_EQ(acdbOpenAcDbObject(writer, id, AcDb::kForWrite), Acad::eOk);
    // Starts as eOk, the very status that would fail the test, so a thread that never reported
    // could not pass unnoticed.
    Acad::ErrorStatus seen = Acad::eOk;
    std::thread other([&] {
        AcDbObject* obj = nullptr;
        seen = acdbOpenAcDbObject(obj, id, AcDb::kForRead);
        if (obj)
            obj->close();
    });
    // The join comes before seen is read, so the plain variable needs no other protection.
    other.join();
    EXPECT_EQ(seen, Acad::eWasOpenedForWrite);
    writer->close();
}

TEST_F(OpenObjectTest, ConcurrentReadersKeepTheCountRight)
{
    const AcDbObjectId id = addText();
    // Four threads may add to this at once, so it has to be atomic.
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // Each thread opens and closes the same text 2000 times, 8000 pairs in all. One lost
        // update of the reader count would leave it wrong at the end.
        readers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                AcDbObject* obj = nullptr;
                if (acdbOpenAcDbObject(obj, id, AcDb::kForRead) != Acad::eOk) {
                    ++failures;
                    continue;
                }
                obj->close();
            }
        });
    }
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(db->openObjectCount(), 0);
    AcDbObject* obj = nullptr;
    // A write open needs an object that nobody else has open, so a reader left in the count would
    // make it fail.
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk) << "no reader left behind";
    obj->close();
}

} // namespace
