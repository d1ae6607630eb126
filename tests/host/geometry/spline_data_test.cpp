// The spline's setters: data that makes a curve replaces the spline's, data
// that breaks one of the kernel's rules gives its status and leaves the
// spline as it was (never a null spline), and the rule is named.
#include <gtest/gtest.h>

#include <string>

#include "host/db_curves.h"
#include "host/test_host.h"

namespace {

// One row of the table: the arguments for a single setNurbsData call and the outcome expected of
// it.
struct NurbsCase {
    const char* name;
    int degree;
    bool periodic;
    AcGePoint3dArray points;
    AcGeDoubleArray knots;
    const char* rule; // a part of the rule's text; nullptr for good data
};

// Asks for the rule's text and calls the setter with the same data, so the two answers must agree:
// no text goes with eOk, a text with eInvalidInput. Control point data is tried on a spline made
// from fit points, then fit data on one made from control points, so a refused call that changed
// the spline would show.
TEST(SplineData, SettersGiveTheirStatusAndKeepTheSplineOnBadData)
{
    TestHost::reset();
    const AcGePoint3dArray four{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(3, 1, 0)};
    // Six points at degree 2 need 6 + 2 + 1 = 9 knots, which the repeated knot case supplies, so
    // its count is right and only the triple 0.5 breaks a rule.
    const AcGePoint3dArray six{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0),
                               AcGePoint3d(3, 1, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(5, 1, 0)};
    // In the last row the knots do rise to 1, but the curve's range runs from knots[1] to
    // knots[4], which is 0 to 0.
    const NurbsCase cases[] = {
        {"clamped quadratic", 2, false, four, {0, 0, 0, 0.5, 1, 1, 1}, nullptr},
        {"interior knot repeated more than the degree", 2, false, six, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1},
         "no knot may be repeated more than degree times inside"},
        {"periodic with too few knots", 2, true, four, {0, 1, 2, 3, 4}, "control points + degree + 1 knots"},
        {"degree 0", 0, false, four, {0, 1, 2, 3, 4}, "the degree must lie between 1 and 25"},
        {"empty range", 1, false, four, {0, 0, 0, 0, 0, 1}, "must not be empty"},
    };
    for (const NurbsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AcGeDoubleArray none;
        const char* rule = AcDbSpline::nurbsDataProblem(c.degree, false, c.points, c.knots, none);
        // Made anew for each case from two fit points, so that hasFitData() tells the old data
        // from the new.
        AcDbSpline spline(AcGePoint3dArray{AcGePoint3d(0, 0, 0), AcGePoint3d(9, 9, 0)}, AcGeVector3d(), AcGeVector3d());
        const Acad::ErrorStatus es = spline.setNurbsData(c.degree, false, false, c.periodic, c.points, c.knots, none);
        EXPECT_FALSE(spline.isNull());
        if (!c.rule) {
            EXPECT_EQ(rule, nullptr) << rule;
            EXPECT_EQ(es, Acad::eOk);
            EXPECT_EQ(spline.numControlPoints(), c.points.length());
            EXPECT_FALSE(spline.hasFitData());
            continue;
        }
        // Stops the test on null, since the next line builds a std::string from the pointer.
        ASSERT_NE(rule, nullptr);
        EXPECT_NE(std::string(rule).find(c.rule), std::string::npos) << rule;
        EXPECT_EQ(es, Acad::eInvalidInput);
        EXPECT_TRUE(spline.hasFitData()) << "the spline kept its data";
        EXPECT_EQ(spline.numFitPoints(), 2);
    }

    // Fit data: two equal consecutive fit points make no cubic.
    AcDbSpline spline(2, false, false, false, four, AcGeDoubleArray{0, 0, 0, 0.5, 1, 1, 1}, AcGeDoubleArray());
    // The last two points are equal; the first two differ.
    const AcGePoint3dArray repeated{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 0)};
    const char* rule = AcDbSpline::fitDataProblem(repeated, 0.0, AcGeVector3d(), AcGeVector3d());
    ASSERT_NE(rule, nullptr);
    EXPECT_NE(std::string(rule).find("no two consecutive fit points may be equal"), std::string::npos) << rule;
    EXPECT_EQ(spline.setFitData(repeated, 3, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eInvalidInput);
    EXPECT_EQ(spline.numControlPoints(), 4) << "the spline kept its data";
    const AcGePoint3dArray good{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0)};
    EXPECT_EQ(AcDbSpline::fitDataProblem(good, 0.0, AcGeVector3d(), AcGeVector3d()), nullptr);
    EXPECT_EQ(spline.setFitData(good, 3, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eOk);
    EXPECT_TRUE(spline.hasFitData());
    EXPECT_EQ(spline.numFitPoints(), 3);
    EXPECT_TRUE(TestHost::violations().empty());
}

} // namespace
