// The curve operations every curve gets from the base class: start and end
// points, the distance at a point and splitting at points, all built on the
// curve's own parameter operations.
#include <cmath>
#include <memory>

#include "drawing_fixture.h"

namespace {

// Frees the pieces that getSplitCurves hands out.
struct Pieces {
    // The array holds bare void pointers and frees nothing they point to, so each piece is cast
    // back to AcDbEntity before the delete. Deleting through void* would be undefined and run no
    // destructor.
    ~Pieces()
    {
        for (void* p : array)
            delete static_cast<AcDbEntity*>(p);
    }
    AcDbVoidPtrArray array;
};

// Within the kernel's own tolerance.
void expectNear(const AcGePoint3d& a, const AcGePoint3d& b)
{
    EXPECT_TRUE(a.isEqualTo(b)) << a.x << "," << a.y << "," << a.z << " is not " << b.x << "," << b.y << "," << b.z;
}

const double kLengthTolerance = AcGeContext::gTol.equalPoint();

TEST(CurveDefaultsTest, EndPointsAndDistancesComeFromTheParameters)
{
    // The line runs 3 in x and 4 in y, so it is 5 long. The point (2.5, 3) is its middle, which
    // gives the distance 2.5.
    AcDbLine line(AcGePoint3d(1, 1, 0), AcGePoint3d(4, 5, 0));
    AcGePoint3d start, end;
    ASSERT_EQ(line.getStartPoint(start), Acad::eOk);
    ASSERT_EQ(line.getEndPoint(end), Acad::eOk);
    expectNear(start, AcGePoint3d(1, 1, 0));
    expectNear(end, AcGePoint3d(4, 5, 0));
    double dist = 0.0;
    ASSERT_EQ(line.getDistAtPoint(AcGePoint3d(2.5, 3, 0), dist), Acad::eOk);
    EXPECT_NEAR(dist, 2.5, kLengthTolerance);

    // A quarter circle of radius 2. The point (√2, √2) lies on it at 45 degrees, so the arc length
    // up to it is 2 · π/4 = π/2.
    AcDbArc arc(AcGePoint3d(0, 0, 0), 2.0, 0.0, M_PI / 2);
    ASSERT_EQ(arc.getEndPoint(end), Acad::eOk);
    expectNear(end, AcGePoint3d(0, 2, 0));
    ASSERT_EQ(arc.getDistAtPoint(AcGePoint3d(std::sqrt(2.0), std::sqrt(2.0), 0), dist), Acad::eOk);
    EXPECT_NEAR(dist, M_PI / 2, kLengthTolerance);
}

TEST(CurveDefaultsTest, APointOffTheCurveIsReported)
{
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    // No real distance is negative, so -1.0 shows whether the failed call wrote to its output.
    double dist = -1.0;
    EXPECT_EQ(line.getDistAtPoint(AcGePoint3d(5, 1, 0), dist), Acad::ePointNotOnEntity);
    EXPECT_EQ(dist, -1.0) << "a failing operation leaves its output alone";
    Pieces pieces;
    // The first point is on the line and the second is 1 off it. One bad point fails the whole
    // call, and no piece is handed out for the good one.
    EXPECT_EQ(line.getSplitCurves(AcGePoint3dArray{AcGePoint3d(2, 0, 0), AcGePoint3d(5, 1, 0)}, pieces.array),
              Acad::ePointNotOnEntity);
    EXPECT_TRUE(pieces.array.isEmpty());
}

TEST(CurveDefaultsTest, SplittingAtPointsInAnyOrderGivesThePiecesInCurveOrder)
{
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    Pieces pieces;
    ASSERT_EQ(line.getSplitCurves(AcGePoint3dArray{AcGePoint3d(7, 0, 0), AcGePoint3d(3, 0, 0)}, pieces.array),
              Acad::eOk);
    // This must stop the test on failure, because the loop below indexes three pieces.
    ASSERT_EQ(pieces.array.length(), 3);
    // Neighbouring pieces share a bound: cuts at 7 and 3 must give 0 to 3, 3 to 7 and 7 to 10.
    const double bounds[] = {0, 3, 7, 10};
    for (int i = 0; i < 3; ++i) {
        auto* piece = static_cast<AcDbLine*>(pieces.array[i]);
        ASSERT_EQ(piece->isA(), AcDbLine::desc());
        expectNear(piece->startPoint(), AcGePoint3d(bounds[i], 0, 0));
        expectNear(piece->endPoint(), AcGePoint3d(bounds[i + 1], 0, 0));
    }
}

} // namespace
