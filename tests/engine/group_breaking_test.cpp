// Breaking one coplanar group: who is whose neighbour, which curves are
// intersected and split in which order, and the cancel checkpoints of the
// three phases.
#include "engine/group_breaking.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "probe_line.h"
#include "engine/result_codes.h"

namespace {

using P = AcGePoint3d;

class GroupTest : public DrawingTest {
protected:
    void TearDown() override
    {
        AbortRequested = false;
        DrawingTest::TearDown();
    }
    // A probe copy whose source id comes from a line added to the drawing, so
    // that ids made earlier order first.
    ProbeLine& Line(const std::string& name, const P& a, const P& b)
    {
        const AcDbObjectId id = Add("LINE(0 0, 1 0)");
        copies_.push_back(std::make_unique<ProbeLine>(name, a, b, log_));
        refs_[name] = {id, copies_.back().get()};
        return *copies_.back();
    }
    GroupList Group(const std::vector<std::string>& names)
    {
        GroupList g;
        for (const std::string& n : names)
            g.push_back(refs_.at(n));
        return g;
    }
    std::vector<AcDbObjectId> Ids(const std::vector<std::string>& names)
    {
        std::vector<AcDbObjectId> ids;
        for (const std::string& n : names)
            ids.push_back(refs_.at(n).SourceId);
        return ids;
    }
    static std::vector<AcDbObjectId> ErasedIds(const EraseQueue& erase)
    {
        std::vector<AcDbObjectId> ids;
        for (const CopyRef& r : erase)
            ids.push_back(r.SourceId);
        return ids;
    }
    static std::vector<std::string> Pieces(const OutputList& out)
    {
        std::vector<std::string> d;
        for (const CPiece& p : out)
            d.push_back(Describe(p.Entity.get()));
        return d;
    }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& s : log_)
            n += s.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::string> log_;
    std::vector<std::unique_ptr<ProbeLine>> copies_;
    std::map<std::string, CopyRef> refs_;
    CDivData data_;
    OutputList output_;
    EraseQueue erase_;
};

TEST_F(GroupTest, EmptyAndSingleGroupsYieldNothing)
{
    AbortRequested = true;
    EXPECT_EQ(data_.BreakGroup({}, output_, erase_), ResultOk);
    EXPECT_EQ(data_.GroupSize, 0);
    EXPECT_DOUBLE_EQ(data_.SampleDivisor, 6.0);
    AbortRequested = false;

    Line("A", P(0, 0, 0), P(10, 0, 0));
    EXPECT_EQ(data_.BreakGroup(Group({"A"}), output_, erase_), ResultOk);
    EXPECT_EQ(data_.GroupSize, 1);
    EXPECT_DOUBLE_EQ(data_.SampleDivisor, 7.0);
    EXPECT_TRUE(output_.empty());
    EXPECT_TRUE(erase_.empty());
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(GroupTest, TwoCrossingLinesAreSplitInIdOrder)
{
    Line("A", P(0, 0, 0), P(10, 0, 0));
    Line("B", P(5, -5, 0), P(5, 5, 0));
    // Group order B, A: the splits still follow the ids.
    EXPECT_EQ(data_.BreakGroup(Group({"B", "A"}), output_, erase_), ResultOk);
    EXPECT_EQ(ErasedIds(erase_), Ids({"A", "B"}));
    ASSERT_EQ(output_.size(), 4u);
    EXPECT_EQ(Sorted({Pieces(output_)[0], Pieces(output_)[1]}), Sorted({"LINE(0 0, 5 0)", "LINE(5 0, 10 0)"}));
    EXPECT_EQ(Sorted({Pieces(output_)[2], Pieces(output_)[3]}), Sorted({"LINE(5 -5, 5 0)", "LINE(5 0, 5 5)"}));
    EXPECT_EQ(output_[0].SourceId, refs_["A"].SourceId);
    EXPECT_EQ(output_[3].SourceId, refs_["B"].SourceId);
    // Found from both sides, intersected once (B's turn comes first); the
    // points reach both lines, and each line is split once.
    EXPECT_EQ(log_, (std::vector<std::string>{"BxA", "split A", "split B"}));
}

TEST_F(GroupTest, ALineEndingOnAnotherSplitsOnlyTheOther)
{
    Line("A", P(0, 0, 0), P(10, 0, 0));
    Line("T", P(4, 0, 0), P(4, 6, 0));
    data_.BreakGroup(Group({"A", "T"}), output_, erase_);
    EXPECT_EQ(ErasedIds(erase_), Ids({"A"}));
    EXPECT_EQ(Sorted(Pieces(output_)), Sorted({"LINE(0 0, 4 0)", "LINE(4 0, 10 0)"}));
}

TEST_F(GroupTest, NearbyParallelLinesAreIntersectedOnce)
{
    Line("A", P(0, 0, 0), P(10, 0, 0));
    Line("B", P(0, 0.5, 0), P(10, 0.5, 0));
    data_.BreakGroup(Group({"A", "B"}), output_, erase_);
    // Many samples of each lie near the other; each stands once in the
    // other's list, and the pair is intersected at the first one's turn.
    EXPECT_EQ(log_, (std::vector<std::string>{"AxB"}));
    EXPECT_TRUE(output_.empty());
    EXPECT_TRUE(erase_.empty());
}

TEST_F(GroupTest, ANeighbourFoundFromOneSideIsIntersectedOnceAndBothAreSplit)
{
    // A is long, so its radius (1.45 x half its sample spacing of 6.25) is
    // large; B is short, with two samples and radius 0.725. B crosses A midway
    // between two of A's samples, 3.16 from them.
    Line("A", P(0, 0, 0), P(100, 0, 0));
    Line("B", P(3.125, -0.5, 0), P(3.125, 0.5, 0));
    data_.BreakGroup(Group({"A", "B"}), output_, erase_);
    EXPECT_EQ(log_, (std::vector<std::string>{"AxB", "split A", "split B"}));
    EXPECT_EQ(ErasedIds(erase_), Ids({"A", "B"}));
    EXPECT_EQ(output_.size(), 4u);
}

TEST_F(GroupTest, SearchRunsInGroupOrderAndSplittingInIdOrder)
{
    // Every crossing lies on or close to samples of both curves.
    Line("A", P(0, 0, 0), P(10, 0, 0));
    Line("B", P(2.5, -5, 0), P(2.5, 5, 0));
    Line("C", P(0, -5, 0), P(10, 5, 0));
    data_.BreakGroup(Group({"C", "A", "B"}), output_, erase_);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "CxA");
    EXPECT_EQ(std::vector<std::string>(log_.end() - 3, log_.end()),
              (std::vector<std::string>{"split A", "split B", "split C"}));
    EXPECT_EQ(ErasedIds(erase_), Ids({"A", "B", "C"}));
    std::vector<AcDbObjectId> sources;
    for (const CPiece& p : output_)
        if (sources.empty() || sources.back() != p.SourceId)
            sources.push_back(p.SourceId);
    EXPECT_EQ(sources, Ids({"A", "B", "C"}));
}

// A horizontal line crossed by four verticals: five curves to split.
class CombTest : public GroupTest {
protected:
    void SetUp() override
    {
        GroupTest::SetUp();
        Line("H", P(0, 0, 0), P(50, 0, 0));
        for (int i = 1; i <= 4; ++i)
            Line("V" + std::to_string(i), P(10.0 * i, -5, 0), P(10.0 * i, 5, 0));
    }
    GroupList Comb() { return Group({"H", "V1", "V2", "V3", "V4"}); }
    int Run()
    {
        try {
            data_.BreakGroup(Comb(), output_, erase_);
        } catch (int code) {
            return code;
        }
        return ResultOk;
    }
};

TEST_F(CombTest, AnAbortAlreadyRequestedStopsAfterTheFirstNeighbourSearch)
{
    AbortRequested = true;
    EXPECT_EQ(Run(), BreakAbortCode);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(output_.empty());
    EXPECT_TRUE(erase_.empty());
}

TEST_F(CombTest, AnAbortDuringTheIntersectionsStopsAfterThatCurve)
{
    copies_[0]->onIntersect = [] { AbortRequested = true; };
    EXPECT_EQ(Run(), BreakAbortCode);
    // Only H's neighbours were intersected; nothing was split.
    EXPECT_EQ(Count("Hx"), 4);
    EXPECT_EQ(static_cast<int>(log_.size()), 4);
    EXPECT_TRUE(output_.empty());
}

TEST_F(CombTest, AnAbortWhileSplittingKeepsWhatTheEntriesBeforeItMade)
{
    struct Case {
        const char* name;
        std::size_t entry; // the split during which the flag is raised
        std::vector<std::string> erased;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"third of five", 2, {"H", "V1", "V2"}, 5 + 2 + 2},
        {"the last one", 4, {"H", "V1", "V2", "V3", "V4"}, 5 + 4 * 2},
    };
    for (const Case& c : cases) {
        log_.clear();
        output_.clear();
        erase_.clear();
        AbortRequested = false;
        for (auto& probe : copies_)
            probe->onSplit = nullptr;
        copies_[c.entry]->onSplit = [] { AbortRequested = true; };
        EXPECT_EQ(Run(), BreakAbortCode) << c.name;
        EXPECT_EQ(ErasedIds(erase_), Ids(c.erased)) << c.name;
        EXPECT_EQ(output_.size(), c.pieces) << c.name;
        EXPECT_EQ(Count("split"), static_cast<int>(c.erased.size())) << c.name;
    }
}

} // namespace
