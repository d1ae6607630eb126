// intersectWith on the table of folds (fold_cases.h): every fold gives its
// meeting points whatever class draws each curve, whichever way each runs
// and in both operand orders (bit-identical), each point on both curves;
// where the other curve is straight, exactly what the line gives.
#include <gtest/gtest.h>

#include <string>

#include "fold_cases.h"

using namespace geomtest;

namespace {

constexpr double kTol = 1e-9;

// The points where a and b meet, checked for both operand orders and for
// lying on both curves.
std::vector<AcGePoint3d> meetings(const AcDbCurve& a, const AcDbCurve& b)
{
    AcGePoint3dArray ab, ba;
    EXPECT_EQ(a.intersectWith(&b, AcDb::kOnBothOperands, ab), Acad::eOk);
    EXPECT_EQ(b.intersectWith(&a, AcDb::kOnBothOperands, ba), Acad::eOk);
    EXPECT_EQ(ab.length(), ba.length());
    for (int i = 0; i < ab.length() && i < ba.length(); ++i)
        EXPECT_TRUE(ab[i] == ba[i]) << "operand order changed point " << i;
    for (const AcGePoint3d& p : ab) {
        double t = 0.0;
        EXPECT_EQ(a.getParamAtPoint(p, t), Acad::eOk) << "off the first curve: " << p.x << ", " << p.y;
        EXPECT_EQ(b.getParamAtPoint(p, t), Acad::eOk) << "off the second curve: " << p.x << ", " << p.y;
    }
    return sorted(ab);
}

std::vector<AcGePoint3d> sortedPoints(const std::vector<std::pair<double, double>>& xy)
{
    AcGePoint3dArray pts;
    for (const auto& [x, y] : xy)
        pts.append(AcGePoint3d(x, y, 0.0));
    return sorted(pts);
}

void expectSame(const std::vector<AcGePoint3d>& got, const std::vector<AcGePoint3d>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_LE(got[i].distanceTo(want[i]), kTol)
            << what << ": point " << i << " is (" << got[i].x << ", " << got[i].y << "), not (" << want[i].x << ", "
            << want[i].y << ")";
}

TEST(IntersectFolds, EveryFoldMeetsAtItsTurningPointsInEveryClassAndDirection)
{
    for (const Fold& f : foldTable()) {
        const std::vector<AcGePoint3d> want = sortedPoints(f.meets);
        for (bool baseBack : {false, true}) {
            for (bool foldBack : {false, true}) {
                const Geometry base = baseBack ? reversed(f.base) : f.base;
                const Geometry fold = foldBack ? reversed(f.fold) : f.fold;
                for (Make bm : makesOf(base)) {
                    const CurvePtr b = make(bm, base);
                    for (Make fm : makesOf(fold)) {
                        const CurvePtr c = make(fm, fold);
                        const std::string what = std::string(f.name) + ": " + nameOf(fm) +
                                                 (foldBack ? " run backwards" : "") + " over a " + nameOf(bm) +
                                                 (baseBack ? " run backwards" : "");
                        SCOPED_TRACE(what);
                        const std::vector<AcGePoint3d> got = meetings(*b, *c);
                        expectSame(got, want, what);
                        // Against a straight other curve, the points the
                        // line gives for the same fold.
                        if (makesOf(base).front() == Make::kLine) {
                            const std::vector<AcGePoint3d> viaLine = meetings(*make(Make::kLine, base), *c);
                            expectSame(got, viaLine, what + ", against the line version");
                        }
                    }
                }
            }
        }
    }
}

} // namespace
