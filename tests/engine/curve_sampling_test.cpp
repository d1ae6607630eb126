// Sampling: the group's step, each curve's sample count, samples and radius,
// and the flattening into the grid's vectors.
#include "engine/curve_sampling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "probe_line.h"
#include "engine/result_codes.h"
#include "host/db_curves.h"

namespace {

using P = AcGePoint3d;

// Fixture for the sampling tests. Groups are built from shape strings or ready entities and hold
// bare pointers, while owned_ keeps the entities alive until the test ends. Sample then drives the
// engine over such a group, so a test needs just a CDivData, a group and its expectations.
class SamplingTest : public DrawingTest {
protected:
    // Copies in no database, referenced as a group.
    GroupList Group(const std::vector<std::string>& shapes)
    {
        // MakeShape's entities are gathered first and handed over together, so one call gives one
        // group. Calling it again in the same test adds to owned_ but returns a group of the new
        // shapes alone, which lets a test join two groups around a member of its own.
        std::vector<std::unique_ptr<AcDbEntity>> entities;
        for (const std::string& s : shapes)
            entities.push_back(MakeShape(s));
        return GroupOf(std::move(entities));
    }

    // Sets the two inputs that depend on the group before BuildSampledCurves runs. Both are
    // overwritten on each call, so one CDivData can serve several groups in turn.
    SampledCurveList Sample(CDivData& data, const GroupList& group)
    {
        data.GroupSize = static_cast<Adesk::Int32>(group.size());
        // The divisor grows slowly with the group: 1 member gives 1 + 6 = 7, 2 members give about
        // 7.07, and an empty group gives 0 + 6 = 6.
        data.SampleDivisor = std::pow(static_cast<double>(data.GroupSize), 0.1) + 6.0;
        SampledCurveList records;
        data.BuildSampledCurves(group, records);
        return records;
    }

    // Samples the group with every box answered OK or, when raises, with the
    // first box raising (natively the test host's boxes can).
    SampledCurveList SampleWithBoxes(CDivData& data, const GroupList& group, bool raises)
    {
        // The flag limits the exception to the first box. A second notice, shown in answer to the
        // first one raising, therefore gets its OK and the engine's handling of the failure can
        // finish.
        bool raised = false;
        TestHost::setMessageBoxHandler([&](const TestHost::MessageBoxRecord&) -> int {
            if (raises && !raised) {
                raised = true;
                throw std::runtime_error("box");
            }
            return 1; // OK
        });
        SampledCurveList records = Sample(data, group);
        // The handler refers to locals of this function, so it has to be removed before they go
        // out of scope.
        TestHost::setMessageBoxHandler(nullptr);
        return records;
    }

    // Copies in no database, taken over and referenced as a group.
    GroupList GroupOf(std::vector<std::unique_ptr<AcDbEntity>> entities)
    {
        GroupList group;
        for (auto& e : entities) {
            // Ownership moves before the pointer is taken. Growth of owned_ moves the unique_ptrs
            // and not the entities, so pointers in groups built earlier stay valid.
            owned_.push_back(std::move(e));
            group.push_back({AcDbObjectId(), owned_.back().get()});
        }
        return group;
    }

    // Owner of each entity a group points to, in the order of creation. In a test that builds its
    // first group, index k is also that group's member k.
    std::vector<std::unique_ptr<AcDbEntity>> owned_;
};

// Compares in order, within the default tolerance. A size mismatch ends this helper before the
// loop can index past the shorter list, but the calling test goes on. The label what tells apart
// several checks in one test.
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
    // The step is 7 / 7 = 1, and the radius is half a step enlarged by 1.45: 1 * 0.5 * 1.45 =
    // 0.725.
    EXPECT_NEAR(records[0].Radius, 0.725, 1e-12);
    EXPECT_TRUE(records[0].Neighbours.empty());
}

// The expected counts are the member's length over the step, rounded up, plus one for the start.
// For the first case that is 10 / 2.5 + 1 = 5 and 30 / 2.5 + 1 = 13.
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
        // AverageSegmentLength is called here ahead of Sample, so the group size has to be set by
        // hand first.
        data.GroupSize = static_cast<Adesk::Int32>(group.size());
        double average = 0;
        data.AverageSegmentLength(group, average);
        EXPECT_NEAR(average, c.average, 1e-9) << c.name;
        const SampledCurveList records = Sample(data, group);
        // Fatal on purpose of indexing: the loop below reads c.counts with the index of a record.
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
    // Samples are 1.25 apart along the polyline. Number 4 lies at length 5, on the second vertex.
    // Number 17 lies at 21.25, which is 1.25 up the side that starts after 20. Number 24 lies at
    // 30, the end.
    EXPECT_TRUE(s[4].isEqualTo(P(5, 1, 0), AcGeTol()));
    EXPECT_TRUE(s[17].isEqualTo(P(20, 2.25, 0), AcGeTol()));
    EXPECT_TRUE(s[24].isEqualTo(P(14, 5, 0), AcGeTol()));
    EXPECT_NEAR(records[1].Radius, 1.25 * 0.5 * 1.45, 1e-9);
}

// Calls SampleCurve with the count given directly, which reaches the small counts without having
// to find a group whose average leads to them.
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
    // With a single sample there is no step to halve: the radius is the arc's whole length, 2 *
    // pi, times 1.45, so it reaches from the middle past both ends.
    EXPECT_NEAR(radius, 2 * M_PI * 1.45, 1e-9);

    auto circle = MakeShape("CIRCLE(5 5, 1)");
    samples.clear();
    // A count of 2 on a circle yields one point, the centre, which is not on the curve. The radius
    // is then the circumference times 1.01, far more than the circle's own radius of 1.
    SampleCurve(circle.get(), 2, samples, radius);
    ExpectPoints(samples, {P(5, 5, 0)}, "circle, its centre");
    EXPECT_NEAR(radius, 2 * M_PI * 1.01, 1e-9);

    samples.clear();
    // The count is kept for a line even when its length is 0: both samples fall on the same point
    // and are not merged.
    SampleCurve(line.get(), 2, samples, radius);
    EXPECT_EQ(samples.size(), 2u);
}

TEST_F(SamplingTest, ClosedCurvesAndTheirLastSample)
{
    PointList samples;
    double radius = 0;
    auto circle = MakeShape("CIRCLE(0 0, 5)");
    // Six samples make five steps of 72 degrees. The sixth would repeat the first, so a circle
    // keeps five.
    SampleCurve(circle.get(), 6, samples, radius);
    PointList expected;
    for (int k = 0; k < 5; ++k)
        expected.push_back(P(5 * std::cos(k * 2 * M_PI / 5), 5 * std::sin(k * 2 * M_PI / 5), 0));
    ExpectPoints(samples, expected, "circle: no repeated closing sample");

    auto square = MakeShape("CPLINE(0 0, 3 0, 3 3, 0 3)");
    samples.clear();
    SampleCurve(square.get(), 4, samples, radius);
    // The perimeter of 12 in three steps of 4 gives the lengths 0, 4, 8 and 12. Length 4 is 1 up
    // the second side, length 8 is 2 along the third, and 12 is the start again. Unlike the
    // circle, the closed polyline keeps that repeated sample.
    ExpectPoints(samples, {P(0, 0, 0), P(3, 1, 0), P(1, 3, 0), P(0, 0, 0)}, "closed polyline ends on its start");
    EXPECT_NEAR(radius, 4 * 0.5 * 1.45, 1e-9);
}

// A spline's speed varies along its parameter: its radius follows the
// longest of its steps, where a line's follows its first.
TEST_F(SamplingTest, ASplineTakesTheRadiusOfItsLongestStep)
{
    // Degree 1 over the knots 0, 1, 2: the first unit of parameter covers a
    // length of 1, the second a length of 10.
    AcGePoint3dArray cps;
    cps.append(P(0, 0, 0));
    cps.append(P(1, 0, 0));
    cps.append(P(11, 0, 0));
    AcGeDoubleArray knots, weights;
    for (double k : {0.0, 0.0, 1.0, 2.0, 2.0})
        knots.append(k);
    // Degree 1 makes the spline run straight between its control points, so the samples at the
    // parameters 0, 1 and 2 are the control points themselves and the steps can be read off as 1
    // and 10.
    AcDbSpline spline(1, false, false, false, cps, knots, weights);
    PointList samples;
    double radius = 0;
    SampleCurve(&spline, 3, samples, radius);
    ExpectPoints(samples, {P(0, 0, 0), P(1, 0, 0), P(11, 0, 0)}, "spline");
    // A radius taken from the first step would be 0.725 and leave most of the second step
    // uncovered; the longest step gives 7.25.
    EXPECT_NEAR(radius, 10 * 0.5 * 1.45, 1e-12);

    auto line = MakeShape("LINE(0 0, 11 0)");
    samples.clear();
    SampleCurve(line.get(), 3, samples, radius);
    EXPECT_EQ(radius, 5.5 * 0.5 * 1.45);
}

TEST_F(SamplingTest, ASampleThatThrowsKeepsTheSamplesBeforeItAndTheRadius)
{
    std::vector<std::string> log;
    ProbeLine line("L", P(0, 0, 0), P(8, 0, 0), log);
    int calls = 0;
    // Throws on the third point asked for. With five samples over a length of 8 the step is 2, so
    // the points at 0 and 2 are already stored when it happens.
    line.onPointAtParam = [&calls] {
        if (++calls == 3)
            throw std::runtime_error("kernel");
    };
    PointList samples;
    double radius = 0;
    // The failure is reported by the notice and not by the return value, so a caller that looks at
    // the result alone sees success.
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
    // The probe stands between two ordinary lines and is not owned by the fixture. It is declared
    // before the group, so it outlives it.
    group.push_back({AcDbObjectId(), &probe});
    const GroupList rest = Group({"LINE(0 5, 10 5)"});
    group.insert(group.end(), rest.begin(), rest.end());
    CDivData data;
    const SampledCurveList records = SampleWithBoxes(data, group, /*raises=*/true);
    // The failing member gets no record, and neither does the line after it, although that line
    // could have been sampled.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Curve.Copy, group[0].Copy);
    // The box that raises still counts as shown, so its text comes first, followed by the notice
    // of the loop that ended.
    EXPECT_EQ(TestHost::messageBoxTexts(), (std::vector<std::wstring>{L"Error 17.001", L"Error 17.002"}));
}
#endif

// A group large enough to be sampled on several threads: every record in
// its member's place, with the samples that member gets alone, bit for bit;
// members whose sampling throws (here in the last runs) keep their partial
// samples and get their notices in group order, and a notice that raises
// (natively) leaves out its member and the rest, as in a group sampled in
// turn.
TEST_F(SamplingTest, ALargeGroupIsSampledAsIfInTurn)
{
    constexpr std::size_t kMembers = 6000;
    // Two failures show whether notices come in group order, and whether the first one raising
    // suppresses the second.
    const std::size_t failing[] = {4500, 5500};
#ifndef _WIN32
    const bool raiseCases[] = {false, true};
#else
    // A box that raises is a native test host's alone.
    const bool raiseCases[] = {false};
#endif
    for (const bool raises : raiseCases) {
        SCOPED_TRACE(raises ? "the first notice raises" : "notices shown");
        // Both passes run inside one test, so texts left by the first would otherwise be counted
        // in the second.
        TestHost::clearMessageBoxes();
        // Each failing probe has its own log and its own call counter. The two may be sampled on
        // different threads, and sharing either would be a data race and would make the third call
        // ambiguous.
        std::vector<std::string> logs[2];
        int calls[2] = {0, 0};
        std::vector<std::unique_ptr<AcDbEntity>> entities;
        for (std::size_t k = 0; k < kMembers; ++k) {
            const P a(0, static_cast<double>(k), 0);
            const P b(7, static_cast<double>(k), 0);
            // Index of the probe's log and counter, 0 or 1; 2 stands for an ordinary line.
            const std::size_t f = k == failing[0] ? 0 : k == failing[1] ? 1 : 2;
            if (f == 2) {
                entities.push_back(std::make_unique<AcDbLine>(a, b));
                continue;
            }
            auto probe = std::make_unique<ProbeLine>("L", a, b, logs[f]);
            probe->onPointAtParam = [&calls, f] {
                if (++calls[f] == 3)
                    throw std::runtime_error("kernel");
            };
            entities.push_back(std::move(probe));
        }
        const GroupList group = GroupOf(std::move(entities));
        CDivData data;
        const SampledCurveList records = SampleWithBoxes(data, group, raises);

        // When the first notice raises, the records stop just before member 4500. The comparison
        // loop below then never reaches a failing member.
        ASSERT_EQ(records.size(), raises ? failing[0] : kMembers);
        EXPECT_EQ(TestHost::messageBoxTexts(),
                  raises ? (std::vector<std::wstring>{L"Error 17.001", L"Error 17.002"})
                         : (std::vector<std::wstring>{L"Error 17.001", L"Error 17.001"}));
        // Members all have length 7, so the count of the first record holds for the others and can
        // be passed to SampleCurve. It must exceed 3, since the probes fail at their third point.
        const int n = static_cast<int>(records[0].Samples.size());
        ASSERT_GT(n, 3);
        for (std::size_t k = 0; k < records.size(); ++k) {
            ASSERT_EQ(records[k].Curve.Copy, group[k].Copy) << k;
            // Failing members are left out of the comparison: the probe's counter is already past
            // 3, so sampling it again would succeed and give the full set of points instead of
            // two.
            if (k == failing[0] || k == failing[1]) {
                ASSERT_EQ(records[k].Samples.size(), 2u) << k;
                continue;
            }
            PointList alone;
            double radius = 0.0;
            SampleCurve(group[k].Copy, n, alone, radius);
            ASSERT_EQ(records[k].Samples.size(), alone.size()) << k;
            // Compared with == and without a tolerance, because any difference between the
            // threaded and the single result counts as an error here.
            for (std::size_t j = 0; j < alone.size(); ++j)
                ASSERT_TRUE(records[k].Samples[j].x == alone[j].x && records[k].Samples[j].y == alone[j].y &&
                            records[k].Samples[j].z == alone[j].z)
                    << k;
            ASSERT_EQ(records[k].Radius, radius) << k;
        }
    }
}

// Near 1e16 doubles are 2 apart. Plain addition starting with the long line loses each 1 to
// rounding and ends at 1e16, while starting with the short lines gives 1e16 + 2. Equal results in
// both orders therefore need a more careful sum.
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
    // Lengths of 0 give an average and a step of 0. Members must still appear in group order with
    // one sample each, so that nothing divides by the step or drops them.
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
    // The two lines have the same geometry but different ids, so the owners below can be told
    // apart by id alone.
    const AcDbObjectId a = Add("LINE(0 0, 1 0)");
    const AcDbObjectId c = Add("LINE(0 0, 1 0)");
    // The middle record is left without samples. It must add neither a point nor an owner, and
    // must not shift the owners of the record after it.
    SampledCurveList records(3);
    records[0].Curve = {a, nullptr};
    records[0].Samples = {P(1, 2, 3), P(4, 5, 6), P(7, 8, 9)};
    records[2].Curve = {c, nullptr};
    records[2].Samples = {P(-1, -2, 0), P(-3, -4, 0)};
    std::vector<AcGePoint2d> points;
    std::vector<CopyRef> owners;
    CollectSamplePoints(records, points, owners);
    // Points and owners run in parallel, one owner for each point, and z is dropped: (1, 2, 3)
    // becomes (1, 2).
    EXPECT_EQ(points, (std::vector<AcGePoint2d>{{1, 2}, {4, 5}, {7, 8}, {-1, -2}, {-3, -4}}));
    std::vector<AcDbObjectId> ownerIds;
    for (const CopyRef& o : owners)
        ownerIds.push_back(o.SourceId);
    EXPECT_EQ(ownerIds, (std::vector<AcDbObjectId>{a, a, a, c, c}));

    std::vector<AcGePoint2d> query;
    GetQueryPoints(records[0], query);
    // The second call reuses the vector still filled by the first. The expected result shows that
    // its contents are replaced and not added to.
    GetQueryPoints(records[2], query);
    EXPECT_EQ(query, (std::vector<AcGePoint2d>{{-1, -2}, {-3, -4}}));
}

// --- Splines whose speed varies along their parameter -----------------------

// Random splines (NURBS with uneven knots and weights, looping curves, fit
// splines through unevenly spaced points) and lines in a square.
class RandomCurveSet {
public:
    RandomCurveSet(unsigned seed, double side) : rng_(seed), side_(side) {}

    // Splines come first, cycling through the three kinds, then the lines. A call with 300 and 300
    // gives 100 of each kind followed by 300 lines. Curves start or centre inside the square but
    // may reach beyond its edges.
    std::vector<std::unique_ptr<AcDbEntity>> Make(int splines, int lines)
    {
        std::vector<std::unique_ptr<AcDbEntity>> out;
        for (int k = 0; k < splines; ++k) {
            switch (k % 3) {
            case 0:
                out.push_back(UnevenNurbs());
                break;
            case 1:
                out.push_back(Loop());
                break;
            default:
                out.push_back(FitSpline());
                break;
            }
        }
        for (int k = 0; k < lines; ++k) {
            const double x = Uniform(0, side_), y = Uniform(0, side_), a = Uniform(0, 2 * M_PI), l = Uniform(5, 40);
            out.push_back(std::make_unique<AcDbLine>(P(x, y, 0), P(x + l * std::cos(a), y + l * std::sin(a), 0)));
        }
        return out;
    }

private:
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int Count(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Degree 2 or 3, its inner knots crowded towards one end, and for half
    // of them weights between 0.05 and 20.
    std::unique_ptr<AcDbEntity> UnevenNurbs()
    {
        // At least degree + 2 control points leave one or more inner knots to be placed unevenly.
        const int degree = Count(2, 3), n = Count(degree + 2, 9);
        const double cx = Uniform(0, side_), cy = Uniform(0, side_), size = Uniform(10, 40);
        AcGePoint3dArray cps;
        for (int i = 0; i < n; ++i)
            cps.append(P(cx + Uniform(-size, size) / 2, cy + Uniform(-size, size) / 2, 0));
        AcGeDoubleArray knots, weights;
        for (int i = 0; i <= degree; ++i)
            knots.append(0.0);
        std::vector<double> inner;
        // The fourth power pushes values towards 0: a draw of 0.5 becomes 0.0625. The limits keep
        // inner knots strictly between the end knots 0 and 1.
        for (int i = 0; i < n - degree - 1; ++i)
            inner.push_back(std::pow(Uniform(0.02, 0.98), 4.0));
        // Knots must not decrease. With the repeated end knots their number is n + degree + 1, as
        // a spline of n control points needs.
        std::sort(inner.begin(), inner.end());
        for (double u : inner)
            knots.append(u);
        for (int i = 0; i <= degree; ++i)
            knots.append(1.0);
        const bool rational = Count(0, 1) == 1;
        // Drawn evenly on a logarithmic scale, so weights below and above 1 are equally likely.
        // For a spline that is not rational the list stays empty.
        for (int i = 0; rational && i < n; ++i)
            weights.append(std::exp(Uniform(std::log(0.05), std::log(20.0))));
        return std::make_unique<AcDbSpline>(degree, rational, false, false, cps, knots, weights);
    }

    // A cubic whose control points wind round a centre one and a half times.
    std::unique_ptr<AcDbEntity> Loop()
    {
        const int n = Count(6, 9);
        const double cx = Uniform(0, side_), cy = Uniform(0, side_), r = Uniform(4, 15), a0 = Uniform(0, 2 * M_PI);
        AcGePoint3dArray cps;
        for (int i = 0; i < n; ++i) {
            const double a = a0 + 3 * M_PI * i / (n - 1), ri = r * Uniform(0.5, 1.5);
            cps.append(P(cx + ri * std::cos(a), cy + ri * std::sin(a), 0));
        }
        AcGeDoubleArray knots, weights;
        for (int i = 0; i < 4; ++i)
            knots.append(0.0);
        // Squaring crowds the knots towards 0 while keeping their order, so no sort is needed. For
        // n = 7 they are 1/16, 1/4 and 9/16.
        for (int i = 1; i < n - 3; ++i)
            knots.append(std::pow(double(i) / (n - 3), 2.0));
        for (int i = 0; i < 4; ++i)
            knots.append(1.0);
        return std::make_unique<AcDbSpline>(3, false, false, false, cps, knots, weights);
    }

    // Through points that come in close pairs far apart from each other.
    std::unique_ptr<AcDbEntity> FitSpline()
    {
        const int n = Count(3, 5);
        double x = Uniform(0, side_), y = Uniform(0, side_);
        AcGePoint3dArray fit;
        // Neighbours in a pair are 0.2 to 1 apart in x, and the next pair starts 8 to 20 further
        // on. This makes 6 to 10 fit points with very unequal gaps.
        for (int i = 0; i < n; ++i) {
            fit.append(P(x, y, 0));
            fit.append(P(x + Uniform(0.2, 1.0), y + Uniform(-1.0, 1.0), 0));
            x += Uniform(8, 20);
            y += Uniform(-20, 20);
        }
        return std::make_unique<AcDbSpline>(fit, AcGeVector3d(), AcGeVector3d(), 4, 0.0);
    }

    std::mt19937_64 rng_;
    double side_;
};

// The dense reference: each curve as 2048 chords by parameter, in bundles of
// 64 with their boxes; where chords of two curves cross, Newton on the two
// curves themselves (derivatives by central differences) confirms a meeting
// point within 1e-9.
class DenseCurve {
public:
    explicit DenseCurve(const AcDbCurve* curve) : curve_(curve)
    {
        curve->getStartParam(s_);
        curve->getEndParam(e_);
        // A line coincides with its one chord; finer division would add work and no accuracy.
        const int chords = curve->isA() == AcDbLine::desc() ? 1 : 2048;
        for (int k = 0; k <= chords; ++k) {
            // The last parameter is taken as it is, since computing it could miss the end by a
            // rounding error.
            params_.push_back(k == chords ? e_ : s_ + (e_ - s_) * k / chords);
            points_.push_back(At(params_.back()));
        }
        for (std::size_t k = 0; k + 1 < points_.size(); k += kBundle) {
            Box b;
            // The end point of a bundle is also the start of the next. Leaving it out would put
            // the chord between them outside both boxes.
            for (std::size_t i = k; i <= std::min(k + kBundle, points_.size() - 1); ++i)
                b.Add(points_[i]);
            bundles_.push_back(b);
            box_.Add(b);
        }
    }

    // Rejects in three stages, from whole boxes through bundle boxes to chords, and runs Newton
    // just where chords cross. A crossing that Newton does not confirm doesn't end the search; the
    // remaining chords are still tried.
    bool Meets(const DenseCurve& other) const
    {
        if (!box_.Meets(other.box_))
            return false;
        for (std::size_t bi = 0; bi < bundles_.size(); ++bi) {
            for (std::size_t bj = 0; bj < other.bundles_.size(); ++bj) {
                if (!bundles_[bi].Meets(other.bundles_[bj]))
                    continue;
                // Chord i joins points i and i + 1, so the last valid i is the number of points
                // minus 2. For a line of one chord the limit is 1.
                const std::size_t iEnd = std::min((bi + 1) * kBundle, points_.size() - 1);
                const std::size_t jEnd = std::min((bj + 1) * kBundle, other.points_.size() - 1);
                for (std::size_t i = bi * kBundle; i < iEnd; ++i) {
                    for (std::size_t j = bj * kBundle; j < jEnd; ++j) {
                        double u = 0, v = 0;
                        if (ChordsCross(points_[i], points_[i + 1], other.points_[j], other.points_[j + 1], u, v) &&
                            Refine(other, params_[i] + u * (params_[i + 1] - params_[i]),
                                   other.params_[j] + v * (other.params_[j + 1] - other.params_[j])))
                            return true;
                    }
                }
            }
        }
        return false;
    }

private:
    static constexpr std::size_t kBundle = 64;
    struct V {
        double x, y;
        V operator-(const V& o) const { return {x - o.x, y - o.y}; }
    };
    static double Cross(const V& a, const V& b) { return a.x * b.y - a.y * b.x; }
    struct Box {
        // Starts inside out, so the first point sets all four sides and an empty box meets
        // nothing.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        void Add(const V& p)
        {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        // The box added must hold a point. An empty one has infinite corners that would stretch
        // this box without limit. The constructor meets this, as each bundle gets at least two
        // points.
        void Add(const Box& b)
        {
            Add(V{b.x0, b.y0});
            Add(V{b.x1, b.y1});
        }
        // Touching edges count as meeting; boxes of horizontal or vertical lines have no height or
        // width and would otherwise be lost.
        bool Meets(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
    };

    V At(double t) const
    {
        AcGePoint3d p;
        curve_->getPointAtParam(std::clamp(t, s_, e_), p);
        return {p.x, p.y};
    }
    V Derivative(double t) const
    {
        // The step scales with the parameter range. Near an end the interval is cut off there, so
        // the division uses its actual width and not 2h.
        const double h = (e_ - s_) * 1e-7;
        const double t0 = std::max(s_, t - h), t1 = std::min(e_, t + h);
        const V d = At(t1) - At(t0);
        return {d.x / (t1 - t0), d.y / (t1 - t0)};
    }
    static bool ChordsCross(const V& a, const V& b, const V& c, const V& d, double& u, double& v)
    {
        const V r = b - a, s = d - c;
        const double den = Cross(r, s);
        if (den == 0.0)
            return false;
        // Solves a + u * r = c + v * s by cross products. For (0,0)-(2,0) and (1,-1)-(1,3), den is
        // 8, u = 4 / 8 = 0.5 and v = 2 / 8 = 0.25, which both give (1,0). Parallel chords, even
        // overlapping ones, have been turned away above.
        u = Cross(c - a, s) / den;
        v = Cross(c - a, r) / den;
        return u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
    }
    // Newton on A(s) - B(t) = 0.
    bool Refine(const DenseCurve& other, double s, double t) const
    {
        for (int it = 0; it < 40; ++it) {
            const V f = At(s) - other.At(t);
            if (std::hypot(f.x, f.y) < 1e-9)
                return true;
            const V da = Derivative(s), db = other.Derivative(t);
            const double det = -Cross(da, db);
            if (det == 0.0)
                return false;
            // Cramer's rule for da * ds - db * dt = -f. Both updates use the same f and
            // derivatives, and clamping keeps an overshoot within the curves' ranges.
            s = std::clamp(s + Cross(f, db) / det, s_, e_);
            t = std::clamp(t + Cross(f, da) / det, other.s_, other.e_);
        }
        // The loop tests before it steps, so the result of the last step still has to be checked.
        const V f = At(s) - other.At(t);
        return std::hypot(f.x, f.y) < 1e-9;
    }

    const AcDbCurve* curve_;
    double s_ = 0, e_ = 0;
    std::vector<double> params_;
    std::vector<V> points_;
    std::vector<Box> bundles_;
    Box box_;
};

// Whether the neighbour search can find the pair: a sample of one lies
// within one of the two radii of a sample of the other.
bool Near(const CSampledCurve& a, const CSampledCurve& b)
{
    const double r = std::max(a.Radius, b.Radius);
    for (const AcGePoint3d& p : a.Samples)
        for (const AcGePoint3d& q : b.Samples)
            if (AcGePoint2d(p.x, p.y).distanceTo(AcGePoint2d(q.x, q.y)) <= r)
                return true;
    return false;
}

TEST_F(SamplingTest, EveryPairThatMeetsInSetsOfUnevenSplinesIsWithinReach)
{
    int crossing = 0, missed = 0;
    for (const unsigned seed : {15u, 1501u, 150001u}) {
        CDivData data;
        const GroupList group = GroupOf(RandomCurveSet(seed, 300.0).Make(300, 300));
        const SampledCurveList records = Sample(data, group);
        ASSERT_EQ(records.size(), group.size());
        std::vector<DenseCurve> dense;
        for (const CopyRef& c : group)
            dense.emplace_back(static_cast<const AcDbCurve*>(c.Copy));
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                if (!dense[i].Meets(dense[j]))
                    continue;
                ++crossing;
                if (!Near(records[i], records[j])) {
                    ++missed;
                    // Not fatal, so one run lists all the pairs out of reach with their seed and
                    // indices, which are enough to build them again.
                    ADD_FAILURE() << "seed " << seed << ": curves " << i << " and " << j
                                  << " meet, but no sample lies within reach (radii " << records[i].Radius << ", "
                                  << records[j].Radius << ")";
                }
            }
        }
    }
    RecordProperty("pairsThatMeet", crossing);
    RecordProperty("pairsOutOfReach", missed);
    // Without a minimum of meeting pairs the test would also pass if the sets or the dense
    // reference stopped producing crossings.
    EXPECT_GT(crossing, 300);
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

} // namespace
