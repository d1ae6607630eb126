// Breaking one coplanar group: who is whose neighbour, which curves are
// intersected and split in which order, and the cancel checkpoints of the
// three phases.
#include "engine/group_breaking.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "probe_line.h"
#include "engine/curve_sampling.h"
#include "engine/grid_index.h"
#include "engine/intersect_split.h"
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
    // A probe whose length along its first sampling step is not a number,
    // so its radius is none and each of its queries finds nothing and says
    // so: the one step of the neighbour search that shows.
    ProbeLine& Unmeasured(const std::string& name, const P& a, const P& b)
    {
        ProbeLine& line = Line(name, a, b);
        const double length = a.distanceTo(b);
        line.onDistAtParam = [length](double param, double& dist) {
            if (param != length)
                dist = std::numeric_limits<double>::quiet_NaN();
        };
        return line;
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

// A probe whose every intersection, from either side, is the given points.
class FixedMeetLine : public ProbeLine {
public:
    FixedMeetLine(std::string name, const P& a, const P& b, std::vector<std::string>& log, std::vector<P> meets)
        : ProbeLine(std::move(name), a, b, log), meets_(std::move(meets))
    {
    }
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type, AcGePoint3dArray& points,
                                    Adesk::GsMarker m1, Adesk::GsMarker m2) const override
    {
        ProbeLine::intersectWith(other, type, points, m1, m2);
        points.removeAll();
        for (const P& p : meets_)
            points.append(p);
        return Acad::eOk;
    }

private:
    std::vector<P> meets_;
};

// The turn of the second curve of a pair is not intersected again, but its
// points reach both lists as a second intersection would put them there:
// points that the repeat rule keeps on every arrival (two with one x and y
// but different z, one with no number) stand in each list twice.
TEST_F(GroupTest, TheSecondTurnOfAPairHandsBothCurvesThePointsOfTheFirst)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<P> meets = {P(5, 0, 0), P(5, 0, 1), P(nan, 0, 0)};
    for (const char* name : {"A", "B"}) {
        const AcDbObjectId id = Add("LINE(0 0, 1 0)");
        const bool a = std::string(name) == "A";
        copies_.push_back(std::make_unique<FixedMeetLine>(name, a ? P(0, 0, 0) : P(5, -5, 0),
                                                          a ? P(10, 0, 0) : P(5, 5, 0), log_, meets));
        refs_[name] = {id, copies_.back().get()};
    }
    const GroupList group = Group({"A", "B"});
    data_.GroupSize = 2;
    data_.SampleDivisor = std::pow(2.0, 0.1) + 6.0;
    SampledCurveList records;
    data_.BuildSampledCurves(group, records);
    NeighbourRecords neighbours;
    FindNeighbours(records, neighbours);
    ASSERT_EQ(records[0].Neighbours.size(), 1u);
    ASSERT_EQ(records[1].Neighbours.size(), 1u);
    IntersectionMap found(records);
    CollectIntersections(records, neighbours, found);
    EXPECT_EQ(log_, std::vector<std::string>{"AxB"});
    std::vector<P> twice = meets;
    twice.insert(twice.end(), meets.begin(), meets.end());
    for (std::size_t r = 0; r < 2; ++r) {
        PointList list;
        found.PointsOf(r, list);
        ASSERT_EQ(list.size(), twice.size()) << "record " << r;
        for (std::size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(std::memcmp(&list[k], &twice[k], sizeof(P)), 0) << "record " << r << ", point " << k;
    }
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

// While it lives, the first notice raises the cancel flag before the engine
// goes on: natively the box's answer does it; in the Windows builds, where
// the boxes are real, a watcher raises it while the box waits to be closed.
class RaiseTheFlagAtTheFirstNotice {
public:
    RaiseTheFlagAtTheFirstNotice()
    {
#ifdef _WIN32
        TestHost::startClosingMessageBoxes(std::chrono::milliseconds(300));
        watcher_ = std::thread([this] {
            while (!done_ && TestHost::messageBoxTexts().empty())
                std::this_thread::yield();
            if (!done_)
                AbortRequested = true;
        });
#else
        TestHost::setMessageBoxHandler([](const TestHost::MessageBoxRecord&) {
            AbortRequested = true;
            return 1; // OK
        });
#endif
    }
    ~RaiseTheFlagAtTheFirstNotice()
    {
#ifdef _WIN32
        done_ = true;
        watcher_.join();
        TestHost::startClosingMessageBoxes(std::chrono::milliseconds(0));
#else
        TestHost::setMessageBoxHandler(nullptr);
#endif
    }
    RaiseTheFlagAtTheFirstNotice(const RaiseTheFlagAtTheFirstNotice&) = delete;
    RaiseTheFlagAtTheFirstNotice& operator=(const RaiseTheFlagAtTheFirstNotice&) = delete;

private:
#ifdef _WIN32
    std::atomic<bool> done_{false};
    std::thread watcher_;
#endif
};

// The checkpoint of the neighbour search follows each record's query, also
// one that found no neighbours, the last one included.
TEST_F(GroupTest, TheNeighbourSearchChecksForACancelAfterEachRecordsQuery)
{
    const std::wstring nothingFound = L"ERROR: querying out in rings found no points at all.";
    // Nine samples each (four lines of length 10: step 1.25), so a query of
    // an unmeasured line shows nine notices.
    Unmeasured("N1", P(0, 50, 0), P(10, 50, 0));
    Unmeasured("N2", P(0, 60, 0), P(10, 60, 0));
    Line("A", P(0, 0, 0), P(10, 0, 0));
    Line("B", P(5, -5, 0), P(5, 5, 0));
    struct Case {
        const char* name;
        std::vector<std::string> group;
        bool raisedBefore; // else raised by the first notice
        std::size_t notices;
    };
    const Case cases[] = {
        // The first record (no neighbours) is queried, then the run stops.
        {"raised before the group", {"N1", "N2", "A", "B"}, true, 9},
        // The last record's query raises it: no pair is intersected.
        {"raised during the last query", {"A", "B", "N1"}, false, 9},
    };
    for (const Case& c : cases) {
        log_.clear();
        TestHost::clearMessageBoxes();
        AbortRequested = c.raisedBefore;
        int code = ResultOk;
        {
            const RaiseTheFlagAtTheFirstNotice raise;
            try {
                data_.BreakGroup(Group(c.group), output_, erase_);
            } catch (int thrown) {
                code = thrown;
            }
        }
        EXPECT_EQ(code, BreakAbortCode) << c.name;
        EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>(c.notices, nothingFound)) << c.name;
        EXPECT_TRUE(log_.empty()) << c.name;
        EXPECT_TRUE(output_.empty()) << c.name;
    }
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
    // The pairs of a whole run, in order.
    Run();
    std::vector<std::string> pairs;
    for (const std::string& entry : log_)
        if (entry.rfind("split", 0) != 0)
            pairs.push_back(entry);
    ASSERT_EQ(Count("Hx"), 4);
    // Each pair is intersected once, at the turn of whichever of its curves
    // comes first; the curve of the last pair is the last that intersects.
    const std::string lastName = pairs.back().substr(0, pairs.back().find('x'));
    const std::size_t last = lastName == "H" ? 0 : static_cast<std::size_t>(std::stoi(lastName.substr(1)));

    struct Case {
        const char* name;
        std::size_t probe; // the curve whose first intersection raises the flag
        std::size_t pairsDone;
    };
    const Case cases[] = {
        // Only H's neighbours were intersected; nothing was split.
        {"the first curve", 0, 4},
        // Every pair was intersected, and still nothing was split.
        {"the last curve that intersects", last, pairs.size()},
    };
    for (const Case& c : cases) {
        log_.clear();
        output_.clear();
        erase_.clear();
        AbortRequested = false;
        for (auto& probe : copies_)
            probe->onIntersect = nullptr;
        copies_[c.probe]->onIntersect = [] { AbortRequested = true; };
        EXPECT_EQ(Run(), BreakAbortCode) << c.name;
        EXPECT_EQ(log_, std::vector<std::string>(pairs.begin(), pairs.begin() + c.pairsDone)) << c.name;
        EXPECT_TRUE(output_.empty()) << c.name;
        EXPECT_TRUE(erase_.empty()) << c.name;
    }
}

TEST_F(CombTest, AnAbortWhileSplittingKeepsWhatTheEntriesBeforeItMade)
{
    struct Case {
        const char* name;
        std::size_t entry; // the split during which the flag is raised
        bool refused;      // the host refuses that split: it gives no pieces
        std::vector<std::string> erased;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"third of five", 2, false, {"H", "V1", "V2"}, 5 + 2 + 2},
        {"the last one", 4, false, {"H", "V1", "V2", "V3", "V4"}, 5 + 4 * 2},
        {"second, which gave no pieces", 1, true, {"H"}, 5},
    };
    for (const Case& c : cases) {
        log_.clear();
        output_.clear();
        erase_.clear();
        AbortRequested = false;
        TestHost::clearFaults();
        if (c.refused)
            TestHost::refuseSplits(1, static_cast<int>(c.entry));
        for (auto& probe : copies_)
            probe->onSplit = nullptr;
        copies_[c.entry]->onSplit = [] { AbortRequested = true; };
        EXPECT_EQ(Run(), BreakAbortCode) << c.name;
        EXPECT_EQ(ErasedIds(erase_), Ids(c.erased)) << c.name;
        EXPECT_EQ(output_.size(), c.pieces) << c.name;
        EXPECT_EQ(Count("split"), static_cast<int>(c.entry) + 1) << c.name;
    }
}

// The break of one group done step by step as first written, to hold the
// engine's faster phases to it: every neighbour from the ring walk's hit
// lists, every pair intersected from each side that found it, every point
// kept until the thinning. The pieces must be the same, bit for bit, in the
// same order, with the same curves erased and no notice.
class ReferenceTest : public DrawingTest {
protected:
    void TearDown() override
    {
        AbortRequested = false;
        DrawingTest::TearDown();
    }
    void Shape(const std::string& text)
    {
        const AcDbObjectId id = Add("LINE(0 0, 1 0)");
        copies_.push_back(MakeShape(text));
        group_.push_back({id, copies_.back().get()});
        ids_.push_back(id);
    }
    // Each coordinate of the piece's geometry, bit for bit.
    static std::string Fingerprint(const AcDbEntity* e)
    {
        const auto* c = static_cast<const AcDbCurve*>(e);
        const std::wstring name = e->isA()->name();
        std::string out(name.begin(), name.end());
        double s = 0.0, t = 0.0;
        c->getStartParam(s);
        c->getEndParam(t);
        for (const double param : {s, 0.5 * (s + t), t}) {
            AcGePoint3d p;
            c->getPointAtParam(param, p);
            char text[96];
            std::snprintf(text, sizeof text, " %a %a %a", p.x, p.y, p.z);
            out += text;
        }
        return out;
    }
    // The curve's place in the order the shapes were made.
    std::string Name(const AcDbObjectId& id) const
    {
        for (std::size_t k = 0; k < ids_.size(); ++k)
            if (ids_[k] == id)
                return std::to_string(k);
        return "?";
    }
    std::vector<std::string> Describe(const OutputList& out, const EraseQueue& erase) const
    {
        std::vector<std::string> d;
        for (const CopyRef& r : erase)
            d.push_back("erase " + Name(r.SourceId));
        for (const CPiece& p : out)
            d.push_back(Name(p.SourceId) + ": " + Fingerprint(p.Entity.get()));
        return d;
    }

    std::vector<std::string> Reference()
    {
        CDivData data;
        data.GroupSize = static_cast<Adesk::Int32>(group_.size());
        data.SampleDivisor = std::pow(static_cast<double>(data.GroupSize), 0.1) + 6.0;
        SampledCurveList records;
        data.BuildSampledCurves(group_, records);
        std::vector<AcGePoint2d> points;
        std::vector<CopyRef> owners;
        CollectSamplePoints(records, points, owners);
        {
            CDividedIndex grid(&points);
            std::vector<AcGePoint2d> query;
            HitLists results;
            for (CSampledCurve& record : records) {
                GetQueryPoints(record, query);
                grid.QueryPoints = &query;
                TranslatePoints(&query, grid.Origin);
                grid.QueryAll(results, record.Radius);
                std::vector<CopyRef> found;
                for (const HitList& hits : results)
                    for (const std::int64_t pos : hits)
                        if (owners[static_cast<std::size_t>(pos)].Copy != record.Curve.Copy)
                            found.push_back(owners[static_cast<std::size_t>(pos)]);
                std::stable_sort(found.begin(), found.end(), ObjectIdLess());
                found.erase(std::unique(found.begin(), found.end(),
                                        [](const CopyRef& a, const CopyRef& b) { return a.SourceId == b.SourceId; }),
                            found.end());
                record.Neighbours = found;
            }
        }
        // The engine's first two phases on records of their own, against
        // these: the same neighbours, and after the sort and the thinning the
        // same points for every curve.
        {
            SampledCurveList mine;
            data.BuildSampledCurves(group_, mine);
            NeighbourRecords neighbours;
            FindNeighbours(mine, neighbours);
            for (std::size_t r = 0; r < records.size(); ++r) {
                std::vector<std::string> expected, got;
                for (const CopyRef& n : records[r].Neighbours)
                    expected.push_back(Name(n.SourceId));
                for (const CopyRef& n : mine[r].Neighbours)
                    got.push_back(Name(n.SourceId));
                EXPECT_EQ(got, expected) << "neighbours of " << Name(records[r].Curve.SourceId);
            }
            IntersectionMap found(mine);
            CollectIntersections(mine, neighbours, found);
            mapped_.clear();
            PointList list;
            for (const std::size_t r : found.InIdOrder()) {
                found.PointsOf(r, list);
                SortPointsXY(list);
                UniquePointsWithinTol(list);
                mapped_[Name(found.CurveOf(r).SourceId)] = Bits(list);
            }
        }
        std::map<CopyRef, PointList, ObjectIdLess> lists;
        for (const CSampledCurve& record : records) {
            for (const CopyRef& n : record.Neighbours) {
                std::unique_ptr<PointList> meet;
                IntersectCopies(record.Curve, n, meet);
                if (!meet)
                    continue;
                PointList& a = lists[record.Curve];
                a.insert(a.end(), meet->begin(), meet->end());
                PointList& b = lists[n];
                b.insert(b.end(), meet->begin(), meet->end());
            }
        }
        OutputList out;
        EraseQueue erase;
        std::map<std::string, std::string> thinned;
        for (auto& [curve, list] : lists) {
            SortPointsXY(list);
            UniquePointsWithinTol(list);
            thinned[Name(curve.SourceId)] = Bits(list);
            PieceList pieces;
            SplitCurveAtPoints(curve.Copy, list, pieces);
            if (pieces.empty())
                continue;
            erase.push_back(curve);
            for (auto& piece : pieces)
                out.push_back(CPiece{std::move(piece), curve.SourceId});
        }
        EXPECT_EQ(mapped_, thinned);
        return Describe(out, erase);
    }

    std::vector<std::string> Engine()
    {
        CDivData data;
        OutputList out;
        EraseQueue erase;
        data.BreakGroup(group_, out, erase);
        return Describe(out, erase);
    }

    std::vector<std::unique_ptr<AcDbEntity>> copies_;
    GroupList group_;
    std::vector<AcDbObjectId> ids_;
    // The engine's thinned point list of each curve, from the last Reference.
    std::map<std::string, std::string> mapped_;

    static std::string Bits(const PointList& list)
    {
        std::string out;
        for (const AcGePoint3d& p : list) {
            char text[96];
            std::snprintf(text, sizeof text, "(%a %a %a)", p.x, p.y, p.z);
            out += text;
        }
        return out;
    }
};

std::string Num(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Random segments in a long strip, a stray line far away, a pile of
// identical lines, curves of every class across them, and touching and
// overlapping lines; with every radius positive (the set search) and with a
// curve of length 0, whose radius 0 sends the group through the ring walk.
TEST_F(ReferenceTest, TheFastPhasesGiveTheStepByStepPiecesBitForBit)
{
    for (const bool withPoint : {false, true}) {
        NewDrawing();
        copies_.clear();
        group_.clear();
        ids_.clear();
        std::mt19937_64 rng(withPoint ? 31 : 17);
        std::uniform_real_distribution<double> x(0.0, 400.0);
        std::uniform_real_distribution<double> y(0.0, 6.0);
        std::uniform_real_distribution<double> a(0.0, 6.283185307179586);
        for (int k = 0; k < 220; ++k) {
            const double x0 = x(rng), y0 = y(rng), t = a(rng);
            Shape("LINE(" + Num(x0) + " " + Num(y0) + ", " + Num(x0 + 8 * std::cos(t)) + " " +
                  Num(y0 + 8 * std::sin(t)) + ")");
        }
        for (int k = 0; k < 12; ++k)
            Shape("LINE(100 -4, 120 10)");
        Shape("LINE(1e6 1e6, 1000010 1000003)");
        Shape("LINE(1000000 1000003, 1000010 1e6)");
        Shape("CIRCLE(50 3, 4)");
        Shape("ARC(150 2, 5, 10, 250)");
        Shape("PLINE(200 -3, 210 9 0.5, 220 -2, 230 8)");
        Shape("CPLINE(300 -2, 310 -2, 310 8, 300 8)");
        Shape("SPLINE(330 -3, 340 9, 350 -2, 360 8)");
        Shape("LINE(60 0, 70 0)");
        Shape("LINE(65 0, 80 0)");
        Shape("LINE(70 0, 70 5)");
        if (withPoint)
            Shape("LINE(90 1, 90 1)");
        // Group order is not id order: arcs and circles lead.
        std::shuffle(group_.begin(), group_.end(), rng);
        const std::vector<std::string> reference = Reference();
        ASSERT_GT(reference.size(), 300u);
        EXPECT_EQ(Engine(), reference) << (withPoint ? "with a point" : "all radii positive");
        EXPECT_TRUE(TestHost::messageBoxTexts().empty());
    }
}

// Bit-for-bit repeats are stored once while their x and y hold no other
// point; a point with the same x and y but another z, or a coordinate that
// is not finite, keeps every later arrival.
TEST(IntersectionMapTest, LeavesOutOnlyTheRepeatsTheThinningWouldRemove)
{
    SampledCurveList records(3);
    IntersectionMap map(records);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const AcGePoint3d p(1, 2, 0), q(1, 2, 1e-3), far(5, 5, 0), odd(3, nan, 0), zero(0.0, 0, 0), minus(-0.0, 0, 0);
    const auto add = [&](std::size_t r, std::initializer_list<AcGePoint3d> ps) {
        AcGePoint3dArray a;
        for (const AcGePoint3d& v : ps)
            a.append(v);
        map.Append(r, a);
    };
    add(0, {p, far, p, far});   // pure repeats: stored once each
    add(0, {p, q, p});          // q mixes p's x and y: the p after it stays
    add(1, {odd, odd});         // not a number: both stay
    add(2, {zero, minus, zero}); // 0 and -0 share x and y but not bits
    map.Close();
    PointList points;
    map.PointsOf(0, points);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[2], q);
    EXPECT_EQ(points[3], p);
    map.PointsOf(1, points);
    EXPECT_EQ(points.size(), 2u);
    map.PointsOf(2, points);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(map.StoredCount(), 9u);
}

// A map large enough to fold its buffer into the lists on the way (every
// million or so arrivals) keeps the lists the repeat rule gives when each
// point is looked at on arrival: a model with one entry per x and y.
TEST(IntersectionMapTest, ListsFoldedOnTheWayFollowTheRepeatRule)
{
    constexpr std::size_t kRecords = 3;
    constexpr std::size_t kArrivals = 2200000;
    SampledCurveList records(kRecords);
    IntersectionMap map(records);
    // Per record: each x and y seen, with its first point and whether
    // another point shares it; and the list the rule keeps.
    struct Seen {
        AcGePoint3d first;
        bool mixed;
    };
    std::vector<std::map<std::pair<double, double>, Seen>> seen(kRecords);
    std::vector<PointList> expected(kRecords);
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int> spot(0, 3000);
    std::uniform_int_distribution<int> lift(0, 40);
    AcGePoint3dArray one;
    for (std::size_t k = 0; k < kArrivals; ++k) {
        const std::size_t r = k % kRecords;
        // Mostly repeats of a few thousand points; now and then, on a few
        // of them, a z that mixes their x and y.
        const int x = spot(rng);
        const AcGePoint3d p(x, 1.0, x < 100 && lift(rng) == 0 ? 1.0 : 0.0);
        auto it = seen[r].find({p.x, p.y});
        if (it == seen[r].end()) {
            seen[r].emplace(std::make_pair(p.x, p.y), Seen{p, false});
        } else if (!it->second.mixed && it->second.first == p) {
            continue; // every point with its x and y is this one: left out
        } else {
            it->second.mixed = true;
        }
        expected[r].push_back(p);
    }
    rng.seed(5);
    for (std::size_t k = 0; k < kArrivals; ++k) {
        const int x = spot(rng);
        const AcGePoint3d p(x, 1.0, x < 100 && lift(rng) == 0 ? 1.0 : 0.0);
        one.setLogicalLength(0);
        one.append(p);
        map.Append(k % kRecords, one);
    }
    map.Close();
    for (std::size_t r = 0; r < kRecords; ++r) {
        PointList points;
        map.PointsOf(r, points);
        EXPECT_EQ(points, expected[r]) << "record " << r;
    }
}

} // namespace
