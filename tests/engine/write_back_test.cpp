// Appending pieces and erasing sources, with their failure notices and
// debug texts.
#include "engine/write_back.h"

#include <cstdint>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "drawing_fixture.h"

namespace {

// Natively the test host records the debug texts; in the Windows builds they
// go to the real OutputDebugStringW, which no test can read back.
#ifdef _WIN32
constexpr bool kDebugTextsRecorded = false;
#else
constexpr bool kDebugTextsRecorded = true;
#endif

class WriteBackTest : public DrawingTest {
protected:
    AcDbEntity* Piece() { return MakeShape("LINE(0 0, 3 0)").release(); }
    bool IsErased(AcDbObjectId id) { return id.isErased(); }
};

TEST_F(WriteBackTest, AnAppendedPieceLiesClosedInTheGivenBlock)
{
    const AcDbObjectId id = AppendToBlock(db_->paperSpaceId(), Piece());
    ASSERT_FALSE(id.isNull());
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(e->blockId(), db_->paperSpaceId());
    EXPECT_EQ(Describe(e), "LINE(0 0, 3 0)");
    e->close();
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(WriteBackTest, AppendFailuresGiveTheirNoticesAndANullId)
{
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::vector<std::wstring> notices;
    };
    const Case cases[] = {
        {"lock refused", [] { TestHost::refuseLocks(1); }, {}},
        {"block not opened", [this] { TestHost::failOpen(db_->modelSpaceId()); }, {L"Error 402-36"}},
        {"block not upgraded", [this] { TestHost::failUpgradeOpen(db_->modelSpaceId()); },
         {L"Error 401-02"}},
        {"append refused", [] { TestHost::refuseAppends(1); }, {L"Error 400-0011"}},
#ifndef _WIN32
        // The catch-all: the host runs out of memory while opening the block.
        {"block open throws", [this] { TestHost::throwOnOpen(db_->modelSpaceId()); }, {L"Error 105"}},
#endif
    };
    for (const Case& c : cases) {
        TestHost::clearFaults();
        TestHost::clearMessageBoxes();
        const std::size_t before = LiveIds().size();
        c.fault();
        EXPECT_TRUE(AppendToBlock(db_->modelSpaceId(), Piece()).isNull()) << c.name;
        TestHost::clearFaults();
        EXPECT_EQ(LiveIds().size(), before) << c.name;
        EXPECT_EQ(TestHost::messageBoxTexts(), c.notices) << c.name;
        EXPECT_TRUE(TestHost::debugOutput().empty()) << c.name;
    }
    // Every piece offered to a block that cannot be opened gives the notice.
    TestHost::clearFaults();
    TestHost::clearMessageBoxes();
    TestHost::failOpen(db_->modelSpaceId());
    AppendToBlock(db_->modelSpaceId(), Piece());
    AppendToBlock(db_->modelSpaceId(), Piece());
    EXPECT_EQ(TestHost::messageBoxTexts(), (std::vector<std::wstring>{L"Error 402-36", L"Error 402-36"}));
}

TEST_F(WriteBackTest, EraseOriginalErasesTheSource)
{
    const AcDbObjectId id = Add("LINE(0 0, 1 0)");
    EraseOriginal(id);
    EXPECT_TRUE(IsErased(id));
    // Erasing it again finds it erased and cannot open it.
    EraseOriginal(id);
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"Error 402-26"});
}

TEST_F(WriteBackTest, EraseFailuresLeaveTheSourceWithTheirNoticesAndDebugTexts)
{
    struct Case {
        const char* name;
        std::function<void(AcDbObjectId)> fault;
        std::vector<std::wstring> notices;
        std::vector<std::wstring> debug;
    };
    const Case cases[] = {
        {"lock refused", [](AcDbObjectId) { TestHost::refuseLocks(1); }, {}, {}},
        {"not opened", [](AcDbObjectId id) { TestHost::failOpen(id); }, {L"Error 402-26"}, {}},
        {"not upgraded", [](AcDbObjectId id) { TestHost::failUpgradeOpen(id, Acad::eHadMultipleReaders); },
         {L"Error 401-01"}, {L"\nUpgrade open error: 26"}},
        {"erase refused", [](AcDbObjectId id) { TestHost::refuseErase(id); }, {L"Error 400-0014"}, {}},
#ifndef _WIN32
        // The catch-all: the host runs out of memory while opening the entity.
        {"open throws", [](AcDbObjectId id) { TestHost::throwOnOpen(id); }, {L"SSDell Error!"}, {}},
#endif
    };
    for (const Case& c : cases) {
        TestHost::clearFaults();
        TestHost::clearMessageBoxes();
        const AcDbObjectId id = Add("LINE(0 0, 1 0)");
        c.fault(id);
        const std::size_t debugBefore = TestHost::debugOutput().size();
        EraseOriginal(id);
        EXPECT_FALSE(IsErased(id)) << c.name;
        EXPECT_EQ(TestHost::messageBoxTexts(), c.notices) << c.name;
        if (kDebugTextsRecorded) {
            const auto debug = TestHost::debugOutput();
            EXPECT_EQ(std::vector<std::wstring>(debug.begin() + debugBefore, debug.end()), c.debug) << c.name;
        }
    }
}

TEST_F(WriteBackTest, AnInvalidIdIsWrittenAsItsStubPointer)
{
    // The null id, and an id left from a closed drawing, whose stub pointer
    // is not null: both are written as the pointer, in hexadecimal digits.
    for (const AcDbObjectId& id : {AcDbObjectId::kNull, TestHost::makeInvalidId()}) {
        TestHost::clearMessageBoxes();
        const std::size_t debugBefore = TestHost::debugOutput().size();
        EraseOriginal(id);
        EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"ID IS NOT VALID"});
        if (!kDebugTextsRecorded)
            continue;
        const auto debug = TestHost::debugOutput();
        ASSERT_EQ(debug.size(), debugBefore + 1);
        const AcDbStub* stub = id;
        std::wostringstream pointer;
        pointer << static_cast<const void*>(stub);
        EXPECT_EQ(debug.back(), L"\nInvalid ObjectId: " + pointer.str());
        if (stub != nullptr) {
            const std::wstring written = debug.back().substr(debug.back().find(L": ") + 2);
            EXPECT_EQ(written.find_first_not_of(L"0123456789abcdefABCDEFx"), std::wstring::npos) << written;
            EXPECT_NE(written, std::to_wstring(reinterpret_cast<std::uintptr_t>(stub)));
        }
    }
}

} // namespace
