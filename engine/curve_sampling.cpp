// Sampling the curves of one group: the average segment length, the sample
// count of each curve, the samples and radii, and the flattening into the
// grid's point vector. See curve_sampling.h.
//
// The step is the group's average segment length over ceil(SampleDivisor),
// so a group samples every curve at about the same spacing whatever its size;
// a lightweight polyline counts as several segments in a small group.
#include "engine/curve_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/div_data.h"
#include "engine/parallel_runs.h"
#include "engine/result_codes.h"
#include "host/db_curves.h"
#include "shell/notice.h"

namespace {

// Radius factor: 1.45 times half the sample spacing reaches past the middle
// between two samples of a neighbour that runs across the gap.
constexpr double kRadiusFactor = 1.45;
// A circle sampled by its centre alone reaches just beyond its circumference.
constexpr double kCircleCentreFactor = 1.01;

bool IsExactly(const AcDbEntity* e, AcRxClass* cls) { return e->isA() == cls; }

// n = ceil(length / step) + 1. A step of 0 (every member of length 0) or one
// that is not a number (a group of polylines without vertices, count 0)
// gives the quotient no value; such members get one sample, as a member of
// length 0 does in any group with a positive step.
int SampleCount(double length, double step)
{
    const double q = std::ceil(length / step);
    if (!(q >= 0.0))
        return 1;
    constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max() - 1);
    return static_cast<int>(std::min(q, kMax)) + 1;
}

// The longest distance along the curve between consecutive sample
// parameters: s, s + dp, ... by repeated addition, n - 1 of them, then e.
double LongestStep(const AcDbCurve* curve, double s, double e, double dp, int n)
{
    double longest = 0.0;
    double before = 0.0;
    curve->getDistAtParam(s, before);
    double p = s;
    for (int k = 1; k < n; ++k) {
        p += dp;
        double at = 0.0;
        curve->getDistAtParam(k + 1 < n ? p : e, at);
        longest = std::max(longest, at - before);
        before = at;
    }
    return longest;
}

// SampleCurve without the notice: what the kernel throws passes on, with the
// samples before it kept. Touches nothing but the copy and its arguments.
void SampleInto(const AcDbEntity* copy, int n, PointList& samples, double& radius)
{
    const AcDbCurve* curve = static_cast<const AcDbCurve*>(copy);
    double s = 0.0;
    double e = 0.0;
    double len = 0.0;
    curve->getStartParam(s);
    curve->getEndParam(e);
    curve->getDistAtParam(e, len);
    auto appendPointAt = [&](double param) {
        AcGePoint3d point;
        curve->getPointAtParam(param, point);
        samples.push_back(point);
    };
    const bool kindOfCircle = copy->isKindOf(AcDbCircle::desc());

    if (n == 1) {
        if (kindOfCircle)
            samples.push_back(static_cast<const AcDbCircle*>(copy)->center());
        else
            appendPointAt((s + e) * 0.5);
        radius = len * kRadiusFactor;
    } else if (n == 2) {
        if (kindOfCircle) {
            samples.push_back(static_cast<const AcDbCircle*>(copy)->center());
            radius = len * kCircleCentreFactor;
        } else {
            appendPointAt(s);
            appendPointAt(e);
            radius = len * 0.5 * kRadiusFactor;
        }
    } else if (IsExactly(copy, AcDbPolyline::desc())) {
        // By distance: a polyline's parameter runs per vertex, not with length.
        const double d = len / (n - 1);
        radius = d * 0.5 * kRadiusFactor;
        if (n > 0)
            samples.reserve(samples.size() + static_cast<std::size_t>(n));
        double t = 0.0;
        double param = 0.0;
        for (int k = 0; k < n - 1; ++k) {
            curve->getParamAtDist(t, param);
            appendPointAt(param);
            t += d;
        }
        appendPointAt(e);
    } else {
        // By parameter; the radius follows the length of the first step,
        // or on a spline, whose speed varies along its parameter, of the
        // longest step.
        const double dp = (e - s) / (n - 1);
        double step = 0.0;
        if (IsExactly(copy, AcDbSpline::desc()))
            step = LongestStep(curve, s, e, dp, n);
        else
            curve->getDistAtParam(s + dp, step);
        radius = step * 0.5 * kRadiusFactor;
        if (n > 0)
            samples.reserve(samples.size() + static_cast<std::size_t>(n));
        double p = s;
        for (int k = 0; k < n - 1; ++k) {
            appendPointAt(p);
            p += dp;
        }
        // A circle's end is its start: no repeated closing sample.
        if (!IsExactly(copy, AcDbCircle::desc()))
            appendPointAt(e);
    }
}

} // namespace

double CurveLength(const AcDbEntity* copy)
{
    const AcDbCurve* curve = static_cast<const AcDbCurve*>(copy);
    double end = 0.0;
    double length = 0.0;
    curve->getEndParam(end);
    curve->getDistAtParam(end, length);
    return length;
}

int CDivData::AverageSegmentLength(const GroupList& group, double& average)
{
    std::vector<double> lengths;
    return AverageSegmentLength(group, average, lengths);
}

int CDivData::AverageSegmentLength(const GroupList& group, double& average, std::vector<double>& lengths)
{
    lengths.clear();
    lengths.reserve(group.size());
    std::int64_t count = 0;
    const double groupSize = static_cast<double>(GroupSize);
    for (const CopyRef& entry : group) {
        lengths.push_back(CurveLength(entry.Copy));
        if (IsExactly(entry.Copy, AcDbPolyline::desc())) {
            const double verts = static_cast<double>(static_cast<const AcDbPolyline*>(entry.Copy)->numVerts());
            count += static_cast<std::int64_t>(std::floor(std::pow(verts, 1.0 / groupSize)));
        } else {
            count += 1;
        }
    }
    // Smallest first, so that the sum does not depend on the group's order.
    std::vector<double> ascending(lengths);
    std::sort(ascending.begin(), ascending.end());
    const double sum = std::accumulate(ascending.begin(), ascending.end(), 0.0);
    average = sum / static_cast<double>(count);
    return ResultOk;
}

int CDivData::BuildSampledCurves(const GroupList& group, SampledCurveList& records)
{
    double average = 0.0;
    // Each member's length as the average counted it: the same host query
    // would give the same value again.
    std::vector<double> lengths;
    AverageSegmentLength(group, average, lengths);
    const double step = average / std::ceil(SampleDivisor);
    const std::size_t first = records.size();
    // The records that stand when something below throws.
    std::size_t kept = first;
    try {
        records.reserve(first + group.size());
        std::vector<unsigned char> failed(group.size(), 0);
        // Each member's record, then its samples: a member's samples depend
        // on nothing but its copy, so a large group is sampled on a few
        // threads. What a member's sampling throws is kept, and its notice
        // shown here afterwards in group order, as if the members had been
        // sampled in turn.
        records.resize(first + group.size());
        const std::size_t runs = parallel_runs::RunCount(group.size());
        parallel_runs::RunAll(runs, [&](std::size_t t) {
            const std::size_t end = parallel_runs::RunBegin(t + 1, runs, group.size());
            for (std::size_t k = parallel_runs::RunBegin(t, runs, group.size()); k < end; ++k) {
                CSampledCurve& record = records[first + k];
                record.Curve = group[k];
                try {
                    SampleInto(group[k].Copy, SampleCount(lengths[k], step), record.Samples, record.Radius);
                } catch (...) {
                    failed[k] = 1;
                }
            }
        });
        kept = records.size();
        for (std::size_t k = 0; k < group.size(); ++k) {
            if (!failed[k])
                continue;
            // A notice that raises ends the loop: the members before keep
            // their records, this one and the rest are left out.
            kept = first + k;
            ShowNotice(L"Error 17.001");
            kept = records.size();
        }
    } catch (...) {
        records.resize(kept);
        ShowNotice(L"Error 17.002");
    }
    return ResultOk;
}

int SampleCurve(const AcDbEntity* copy, int n, PointList& samples, double& radius)
{
    try {
        SampleInto(copy, n, samples, radius);
    } catch (...) {
        ShowNotice(L"Error 17.001");
    }
    return ResultOk;
}

int CollectSamplePoints(const SampledCurveList& records, std::vector<AcGePoint2d>& points,
                        std::vector<CopyRef>& owners)
{
    try {
        std::size_t total = 0;
        for (const CSampledCurve& record : records)
            total += record.Samples.size();
        points.reserve(points.size() + total);
        owners.reserve(owners.size() + total);
        for (const CSampledCurve& record : records) {
            for (const AcGePoint3d& sample : record.Samples) {
                owners.push_back(record.Curve);
                points.emplace_back(sample.x, sample.y);
            }
        }
    } catch (...) {
        ShowNotice(L"Error 17.003");
    }
    return ResultOk;
}

int GetQueryPoints(const CSampledCurve& record, std::vector<AcGePoint2d>& query)
{
    query.clear();
    for (const AcGePoint3d& sample : record.Samples)
        query.emplace_back(sample.x, sample.y);
    return ResultOk;
}
