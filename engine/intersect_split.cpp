// Intersection of two copies, ordering and thinning of a curve's points, and
// the split at them. See intersect_split.h.
#include "engine/intersect_split.h"

#include <algorithm>
#include <functional>

#include "engine/result_codes.h"
#include "shell/notice.h"

namespace {

// A stable sort. The lists of one curve are short, and for those an
// insertion sort spares std::stable_sort's buffer; both keep equal elements
// in their order, so the result is the same.
template <typename T, typename Less>
void StableSort(std::vector<T>& items, Less less)
{
    constexpr std::size_t kShort = 32;
    if (items.size() > kShort) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    for (std::size_t k = 1; k < items.size(); ++k) {
        const T item = items[k];
        std::size_t m = k;
        for (; m > 0 && less(item, items[m - 1]); --m)
            items[m] = items[m - 1];
        items[m] = item;
    }
}

} // namespace

bool IntersectCopiesInto(const CopyRef& first, const CopyRef& second, AcGePoint3dArray& found)
{
    found.removeAll();
    try {
        // The status is not looked at: whatever the host found is taken.
        first.Copy->intersectWith(second.Copy, AcDb::kOnBothOperands, found, 0, 0);
    } catch (...) {
        found.removeAll();
        ShowNotice(L"Error 17.004");
        return false;
    }
    return true;
}

int IntersectCopies(const CopyRef& first, const CopyRef& second, std::unique_ptr<PointList>& points)
{
    points.reset();
    AcGePoint3dArray found;
    IntersectCopiesInto(first, second, found);
    if (found.isEmpty())
        return ResultOk;
    try {
        points = std::make_unique<PointList>(found.begin(), found.end());
    } catch (...) {
        points.reset();
        ShowNotice(L"Error 17.004");
    }
    return ResultOk;
}

void SortPointsXY(PointList& points)
{
    // Stable: points with equal x and y keep the order in which they were found.
    StableSort(points, PointXYLess());
}

void UniquePointsWithinTol(PointList& points)
{
    if (points.empty())
        return;
    // Each point is compared with the last one kept, never with a removed
    // one, so a chain of close points keeps every other link.
    auto kept = points.begin();
    for (auto it = points.begin() + 1; it != points.end(); ++it) {
        if (!it->isEqualTo(*kept, AcGeContext::gTol))
            *++kept = *it;
    }
    points.erase(kept + 1, points.end());
}

int RemoveEndPoints(const AcDbCurve* curve, PointList& points)
{
    double startParam = 0.0;
    double endParam = 0.0;
    AcGePoint3d start = AcGePoint3d::kOrigin;
    AcGePoint3d end = AcGePoint3d::kOrigin;
    curve->getStartParam(startParam);
    curve->getPointAtParam(startParam, start);
    curve->getEndParam(endParam);
    curve->getPointAtParam(endParam, end);
    points.erase(std::remove_if(points.begin(), points.end(),
                                [&](const AcGePoint3d& p) {
                                    return p.isEqualTo(start, AcGeContext::gTol) ||
                                           p.isEqualTo(end, AcGeContext::gTol);
                                }),
                 points.end());
    return ResultOk;
}

int PointsToParams(const AcDbCurve* curve, const PointList& points, std::vector<double>& params)
{
    for (const AcGePoint3d& p : points) {
        double param = 0.0;
        if (curve->getParamAtPoint(p, param) == Acad::eOk)
            params.push_back(param);
    }
    StableSort(params, std::less<double>());
    return ResultOk;
}

namespace {

struct SplitRule {
    bool removeEndPoints = false;
    std::size_t minParams = 0; // 0: the class is not split at all
};

// Open curves lose the points at their ends and split at one inner point;
// a closed curve keeps a point on its start and needs two cuts to make two
// pieces (one cut would only move its seam).
SplitRule RuleFor(const AcDbEntity* curve)
{
    const AcRxClass* cls = curve->isA();
    if (cls == AcDbLine::desc() || cls == AcDbArc::desc())
        return {true, 1};
    if (cls == AcDbCircle::desc())
        return {false, 2};
    if (cls == AcDbPolyline::desc() || cls == AcDbSpline::desc()) {
        const bool closed = static_cast<const AcDbCurve*>(curve)->isClosed() == 1;
        return closed ? SplitRule{false, 2} : SplitRule{true, 1};
    }
    return {};
}

} // namespace

int SplitCurveAtPoints(const AcDbEntity* curve, PointList& points, PieceList& pieces)
{
    pieces.clear();
    const SplitRule rule = RuleFor(curve);
    if (rule.minParams == 0)
        return ResultOk;
    const AcDbCurve* asCurve = static_cast<const AcDbCurve*>(curve);
    if (rule.removeEndPoints)
        RemoveEndPoints(asCurve, points);
    std::vector<double> params;
    params.reserve(points.size());
    PointsToParams(asCurve, points, params);
    if (params.size() < rule.minParams)
        return ResultOk;

    AcGeDoubleArray cuts(static_cast<int>(params.size()));
    for (const double p : params)
        cuts.append(p);
    AcDbVoidPtrArray segments;
    if (asCurve->getSplitCurves(cuts, segments) != Acad::eOk)
        return ResultOk;
    pieces.reserve(static_cast<std::size_t>(segments.length()));
    for (void* segment : segments)
        pieces.emplace_back(static_cast<AcDbEntity*>(segment));
    segments.removeAll();
    return ResultOk;
}
