// Sampling: the group's step, each curve's sample count, samples and radius,
// and the flattening into the grid's vectors.
#include "engine/curve_sampling.h"

#include <cmath>

#include <stdexcept>

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "probe_line.h"
#include "engine/result_codes.h"

namespace {

using P = AcGePoint3d;

class SamplingTest : public DrawingTest {
protected:
    // Copies in no database, referenced as a group.
    GroupList Group(const std::vector<std::string>& shapes)
    {
        GroupList group;
        for (const std::string& s : shapes) {
            owned_.push_back(MakeShape(s));
            group.push_back({AcDbObjectId(), owned_.back().get()});
        }
        return group;
    }

    SampledCurveList Sample(CDivData& data, const GroupList& group)
    {
        data.GroupSize = static_cast<Adesk::Int32>(group.size());
        data.SampleDivisor = std::pow(static_cast<double>(data.GroupSize), 0.1) + 6.0;
        SampledCurveList records;
        data.BuildSampledCurves(group, records);
        return records;
    }

    std::vector<std::unique_ptr<AcDbEntity>> owned_;
};

void ExpectPoints(const PointList& actual, const PointList& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].isEqualTo(expected[i], AcGeTol())) << what << " sample " << i << ": " << actual[i].x
                                                                  << " " << actual[i].y;
}

TEST_F(SamplingTest, OneLineOfLengthSevenGetsEightSamplesOneApart)
{
    CDivData data;
    const SampledCurveList records = Sample(data, Group({"LINE(0 0, 7 0)"}));
    EXPECT_DOUBLE_EQ(data.SampleDivisor, 7.0);
    ASSERT_EQ(records.size(), 1u);
    PointList expected;
    for (int k = 0; k <= 7; ++k)
        expected.push_back(P(k, 0, 0));
    ExpectPoints(records[0].Samples, expected, "line");
    EXPECT_NEAR(records[0].Radius, 0.725, 1e-12);
    EXPECT_TRUE(records[0].Neighbours.empty());
}

TEST_F(SamplingTest, SampleCountsFollowTheGroupsAverageSegmentLength)
{
    struct Case {
        const char* name;
        std::vector<std::string> shapes;
        double average;
        std::vector<std::size_t> counts;
    };
    const Case cases[] = {
        // divisor 8: average 20, step 2.5
        {"two lines", {"LINE(0 0, 10 0)", "LINE(0 5, 30 5)"}, 20.0, {5, 13}},
        // the polyline of 9 vertices counts floor(9^(1/2)) = 3: count 4, average 10, step 1.25
        {"line and polyline",
         {"LINE(0 0, 10 0)", "PLINE(0 1, 5 1, 10 1, 15 1, 20 1, 20 3, 20 5, 15 5, 14 5)"},
         10.0,
         {9, 25}},
        // a member of length 0 in a group with a positive step: one sample
        {"zero length member", {"LINE(0 0, 10 0)", "LINE(3 3, 3 3)"}, 5.0, {17, 1}},
        // a circle no longer than the step: its centre alone
        {"small circle", {"LINE(0 0, 1000 0)", "CIRCLE(5 5, 1)"}, (1000 + 2 * M_PI) / 2, {17, 1}},
    };
    for (const Case& c : cases) {
        CDivData data;
        const GroupList group = Group(c.shapes);
        data.GroupSize = static_cast<Adesk::Int32>(group.size());
        double average = 0;
        data.AverageSegmentLength(group, average);
        EXPECT_NEAR(average, c.average, 1e-9) << c.name;
        const SampledCurveList records = Sample(data, group);
        ASSERT_EQ(records.size(), c.counts.size()) << c.name;
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].Samples.size(), c.counts[i]) << c.name << " member " << i;
    }
}

TEST_F(SamplingTest, PolylineSamplesLieEvenlyAlongItsLength)
{
    CDivData data;
    const SampledCurveList records =
        Sample(data, Group({"LINE(0 0, 10 0)", "PLINE(0 1, 5 1, 10 1, 15 1, 20 1, 20 3, 20 5, 15 5, 14 5)"}));
    const PointList& s = records[1].Samples;
    ASSERT_EQ(s.size(), 25u);
    EXPECT_TRUE(s[4].isEqualTo(P(5, 1, 0), AcGeTol()));
    EXPECT_TRUE(s[17].isEqualTo(P(20, 2.25, 0), AcGeTol()));
    EXPECT_TRUE(s[24].isEqualTo(P(14, 5, 0), AcGeTol()));
    EXPECT_NEAR(records[1].Radius, 1.25 * 0.5 * 1.45, 1e-9);
}

TEST_F(SamplingTest, SpecialCountsOfOneAndTwo)
{
    PointList samples;
    double radius = 0;
    auto line = MakeShape("LINE(0 0, 0 0)");
    SampleCurve(line.get(), 1, samples, radius);
    ExpectPoints(samples, {P(0, 0, 0)}, "zero line");
    EXPECT_EQ(radius, 0.0);

    auto arc = MakeShape("ARC(0 0, 2, 0, 180)");
    samples.clear();
    SampleCurve(arc.get(), 1, samples, radius);
    ExpectPoints(samples, {P(0, 2, 0)}, "arc, one sample at its middle parameter");
    EXPECT_NEAR(radius, 2 * M_PI * 1.45, 1e-9);

    auto circle = MakeShape("CIRCLE(5 5, 1)");
    samples.clear();
    SampleCurve(circle.get(), 2, samples, radius);
    ExpectPoints(samples, {P(5, 5, 0)}, "circle, its centre");
    EXPECT_NEAR(radius, 2 * M_PI * 1.01, 1e-9);

    samples.clear();
    SampleCurve(line.get(), 2, samples, radius);
    EXPECT_EQ(samples.size(), 2u);
}

TEST_F(SamplingTest, ClosedCurvesAndTheirLastSample)
{
    PointList samples;
    double radius = 0;
    auto circle = MakeShape("CIRCLE(0 0, 5)");
    SampleCurve(circle.get(), 6, samples, radius);
    PointList expected;
    for (int k = 0; k < 5; ++k)
        expected.push_back(P(5 * std::cos(k * 2 * M_PI / 5), 5 * std::sin(k * 2 * M_PI / 5), 0));
    ExpectPoints(samples, expected, "circle: no repeated closing sample");

    auto square = MakeShape("CPLINE(0 0, 3 0, 3 3, 0 3)");
    samples.clear();
    SampleCurve(square.get(), 4, samples, radius);
    ExpectPoints(samples, {P(0, 0, 0), P(3, 1, 0), P(1, 3, 0), P(0, 0, 0)}, "closed polyline ends on its start");
    EXPECT_NEAR(radius, 4 * 0.5 * 1.45, 1e-9);
}

TEST_F(SamplingTest, ASampleThatThrowsKeepsTheSamplesBeforeItAndTheRadius)
{
    std::vector<std::string> log;
    ProbeLine line("L", P(0, 0, 0), P(8, 0, 0), log);
    int calls = 0;
    line.onPointAtParam = [&calls] {
        if (++calls == 3)
            throw std::runtime_error("kernel");
    };
    PointList samples;
    double radius = 0;
    EXPECT_EQ(SampleCurve(&line, 5, samples, radius), ResultOk);
    ExpectPoints(samples, {P(0, 0, 0), P(2, 0, 0)}, "samples before the failure");
    EXPECT_NEAR(radius, 2 * 0.5 * 1.45, 1e-12);
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"Error 17.001"});
}

#ifndef _WIN32
// The loop's own catch-all. Each member's sampling catches the kernel's
// faults itself; the one host call of the loop outside it is that catch's
// notice. When that box raises too (natively the test host's boxes can),
// the loop ends with its notice, and the members before keep their records.
TEST_F(SamplingTest, ANoticeThatRaisesWhileSamplingEndsTheLoopWithItsOwn)
{
    std::vector<std::string> log;
    ProbeLine probe("L", P(0, 3, 0), P(10, 3, 0), log);
    probe.onPointAtParam = [] { throw std::runtime_error("kernel"); };
    GroupList group = Group({"LINE(0 0, 10 0)"});
    group.push_back({AcDbObjectId(), &probe});
    const GroupList rest = Group({"LINE(0 5, 10 5)"});
    group.insert(group.end(), rest.begin(), rest.end());
    bool raised = false;
    TestHost::setMessageBoxHandler([&raised](const TestHost::MessageBoxRecord&) -> int {
        if (!raised) {
            raised = true;
            throw std::runtime_error("box");
        }
        return 1; // OK
    });
    CDivData data;
    const SampledCurveList records = Sample(data, group);
    TestHost::setMessageBoxHandler(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Curve.Copy, group[0].Copy);
    EXPECT_EQ(TestHost::messageBoxTexts(), (std::vector<std::wstring>{L"Error 17.001", L"Error 17.002"}));
}
#endif

TEST_F(SamplingTest, TheSumOfLengthsDoesNotDependOnTheGroupOrder)
{
    CDivData data;
    data.GroupSize = 3;
    double forward = 0, backward = 0;
    data.AverageSegmentLength(Group({"LINE(0 0, 1e16 0)", "LINE(0 1, 1 1)", "LINE(0 2, 1 2)"}), forward);
    data.AverageSegmentLength(Group({"LINE(0 1, 1 1)", "LINE(0 2, 1 2)", "LINE(0 0, 1e16 0)"}), backward);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward, (1e16 + 2) / 3);
}

TEST_F(SamplingTest, GroupsWithoutAPositiveStepStillGetOneRecordPerMember)
{
    CDivData data;
    const SampledCurveList zero = Sample(data, Group({"LINE(1 1, 1 1)", "LINE(2 2, 2 2)", "LINE(0 0, 0 0)"}));
    ASSERT_EQ(zero.size(), 3u);
    for (const CSampledCurve& r : zero)
        EXPECT_EQ(r.Samples.size(), 1u);
    EXPECT_EQ(zero[0].Curve.Copy, owned_[0].get());
    EXPECT_EQ(zero[2].Curve.Copy, owned_[2].get());

    EXPECT_TRUE(Sample(data, Group({})).empty());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(SamplingTest, CollectAndQueryPoints)
{
    const AcDbObjectId a = Add("LINE(0 0, 1 0)");
    const AcDbObjectId c = Add("LINE(0 0, 1 0)");
    SampledCurveList records(3);
    records[0].Curve = {a, nullptr};
    records[0].Samples = {P(1, 2, 3), P(4, 5, 6), P(7, 8, 9)};
    records[2].Curve = {c, nullptr};
    records[2].Samples = {P(-1, -2, 0), P(-3, -4, 0)};
    std::vector<AcGePoint2d> points;
    std::vector<CopyRef> owners;
    CollectSamplePoints(records, points, owners);
    EXPECT_EQ(points, (std::vector<AcGePoint2d>{{1, 2}, {4, 5}, {7, 8}, {-1, -2}, {-3, -4}}));
    std::vector<AcDbObjectId> ownerIds;
    for (const CopyRef& o : owners)
        ownerIds.push_back(o.SourceId);
    EXPECT_EQ(ownerIds, (std::vector<AcDbObjectId>{a, a, a, c, c}));

    std::vector<AcGePoint2d> query;
    GetQueryPoints(records[0], query);
    GetQueryPoints(records[2], query);
    EXPECT_EQ(query, (std::vector<AcGePoint2d>{{-1, -2}, {-3, -4}}));
}

} // namespace
