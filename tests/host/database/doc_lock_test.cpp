// The document lock: nesting on one thread, waiting on another, the working
// database, and refusals.
#include <chrono>
#include <future>
#include <thread>

#include "drawing_fixture.h"

namespace {

using DocLockTest = DrawingTest;
using namespace std::chrono_literals;

TEST_F(DocLockTest, LocksNestOnOneThread)
{
    // With no argument the lock is on the working database, which the fixture set to db, so the
    // inner lock names the same drawing.
    AcAxDocLock outer;
    ASSERT_EQ(outer.lockStatus(), Acad::eOk);
    {
        AcAxDocLock inner(db.get(), AcAxDocLock::kNormal);
        EXPECT_EQ(inner.lockStatus(), Acad::eOk);
    }
    // The outer lock is still held: one more nested lock (inside addText) is taken too.
    const AcDbObjectId id = addText();
    EXPECT_FALSE(id.isNull());
    // Nested locks are counted too: outer, inner and the one in add() make 3.
    EXPECT_EQ(TestHost::locksTaken(), 3);
    EXPECT_TRUE(TestHost::violations().empty());
}

TEST_F(DocLockTest, AnotherThreadWaitsUntilTheLockIsFree)
{
    // Declared outside the block on purpose. The future's destructor waits for the task, so one
    // destroyed while held is still alive would wait for a thread that waits for this lock.
    std::future<Acad::ErrorStatus> waiting;
    {
        AcAxDocLock held;
        ASSERT_EQ(held.lockStatus(), Acad::eOk);
        waiting = std::async(std::launch::async, [&] {
            AcAxDocLock lock(db.get());
            return lock.lockStatus();
        });
        // The launch policy rules out a deferred task, so a timeout here means the other thread
        // has not finished, as it must not while held exists.
        EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout) << "took a lock another thread holds";
    }
    // Leaving the block released held. The 10 seconds are only an upper limit, since the wait ends
    // as soon as the task does.
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), Acad::eOk);
}

TEST_F(DocLockTest, WithoutAWorkingDatabaseThereIsNothingToLock)
{
    TestHost::setWorkingDatabase(nullptr);
    AcAxDocLock lock;
    EXPECT_EQ(lock.lockStatus(), Acad::eNoDatabase);
    EXPECT_EQ(TestHost::locksTaken(), 0);
}

TEST_F(DocLockTest, ADestroyedWorkingDatabaseIsNoLongerWorking)
{
    auto other = std::make_unique<AcDbDatabase>();
    TestHost::setWorkingDatabase(other.get());
    other.reset();
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
}

TEST_F(DocLockTest, RefusedLocksFollowSkipThenCount)
{
    // The first lock passes, the next two are refused and the fourth passes again. Taken and
    // refused locks are counted apart, 2 and 2.
    TestHost::refuseLocks(/*count=*/2, /*skip=*/1);
    std::vector<Acad::ErrorStatus> statuses;
    for (int i = 0; i < 4; ++i) {
        AcAxDocLock lock;
        statuses.push_back(lock.lockStatus());
    }
    EXPECT_EQ(statuses, (std::vector<Acad::ErrorStatus>{Acad::eOk, Acad::eLockViolation, Acad::eLockViolation,
                                                        Acad::eOk}));
    EXPECT_EQ(TestHost::locksTaken(), 2);
    EXPECT_EQ(TestHost::locksRefused(), 2);
}

TEST_F(DocLockTest, ARefusedLockHoldsNothing)
{
    // The append below is recorded as a violation, which TearDown would otherwise report as a
    // failure.
    expectCleanEnd = false;
    TestHost::refuseLocks(1);
    AcAxDocLock refused;
    ASSERT_EQ(refused.lockStatus(), Acad::eLockViolation);
    // Another thread can lock at once...
    auto other = std::async(std::launch::async, [&] { return AcAxDocLock(db.get()).lockStatus(); });
    // The single refusal was spent on the first lock, so this result depends only on whether that
    // lock still holds anything.
    ASSERT_EQ(other.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(other.get(), Acad::eOk);
    // ...and a change on this thread counts as made without a lock.
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* text = new AcDbText();
    EXPECT_EQ(space->appendAcDbEntity(text), Acad::eOk);
    text->close();
    space->close();
    // The append returned eOk all the same: a change without a lock is recorded, not refused.
    EXPECT_EQ(TestHost::violations().size(), 1u);
}

} // namespace
