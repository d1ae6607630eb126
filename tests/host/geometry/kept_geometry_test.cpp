// What polylines, splines, arcs and circles keep of their geometry
// (segments, lengths, Bezier pieces, the path of the last frame) must
// follow every change: after each change a curve answers, to the bit, as a
// curve made fresh with its new data, and the identity (for lines, arcs and
// circles also a move) leaves one as the full transformation does. Also:
// readers on several threads at once, in different frames, get what one
// thread alone gets; and the pairing of long paths finds every meeting point
// once.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "curve_builders.h"

using namespace geomtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// What a curve answers: its meeting points with a few probes, its length,
// a point and a distance inside it, the parameter of that point, and
// whether a point just off the curve there is taken as on it (which
// follows the size of the curve's coordinates).
std::vector<double> MeetingPoints(const AcDbCurve& c, const std::vector<CurvePtr>& probes)
{
    std::vector<double> out;
    for (const CurvePtr& probe : probes) {
        AcGePoint3dArray pts;
        c.intersectWith(probe.get(), AcDb::kOnBothOperands, pts);
        for (const AcGePoint3d& p : sorted(pts))
            out.insert(out.end(), {p.x, p.y, p.z});
        out.push_back(-1.0); // one probe's points end
    }
    return out;
}

std::vector<double> Answers(const AcDbCurve& c, const std::vector<CurvePtr>& probes)
{
    std::vector<double> out = MeetingPoints(c, probes);
    double s = 0.0, e = 0.0, d = 0.0, t = 0.0;
    c.getStartParam(s);
    c.getEndParam(e);
    c.getDistAtParam(e, d);
    out.push_back(d);
    AcGePoint3d mid;
    c.getPointAtParam(s + 0.37 * (e - s), mid);
    c.getDistAtParam(s + 0.37 * (e - s), d);
    c.getParamAtDist(0.61 * out.back(), t);
    out.insert(out.end(), {mid.x, mid.y, mid.z, d, t});
    c.getParamAtPoint(mid, t);
    out.push_back(t);
    const Acad::ErrorStatus offStatus = c.getParamAtPoint(mid + AcGeVector3d(0, 0, 1e-8), t);
    out.insert(out.end(), {static_cast<double>(offStatus), t});
    return out;
}

// Bit for bit (a NaN equals itself).
void ExpectSameBits(const std::vector<double>& got, const std::vector<double>& want, const char* scenario)
{
    ASSERT_EQ(got.size(), want.size()) << scenario;
    EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)), 0) << scenario;
}

std::vector<CurvePtr> Probes()
{
    std::vector<CurvePtr> p;
    p.push_back(line(-5, 1.3, 40, 2.1));
    p.push_back(arc(10, 0, 6, 0.2, 3.0));
    p.push_back(circle(20, 3, 4));
    return p;
}

// A polyline made fresh with the data of pl.
std::unique_ptr<AcDbPolyline> FreshCopy(const AcDbPolyline& pl)
{
    auto copy = std::make_unique<AcDbPolyline>();
    copy->setNormal(pl.normal());
    for (unsigned int i = 0; i < pl.numVerts(); ++i) {
        AcGePoint2d p;
        double b = 0.0;
        pl.getPointAt(i, p);
        pl.getBulgeAt(i, b);
        copy->addVertexAt(i, p, b);
    }
    copy->setClosed(pl.isClosed());
    copy->setElevation(pl.elevation());
    return copy;
}

std::unique_ptr<AcDbSpline> FreshCopy(const AcDbSpline& s)
{
    int degree = 0;
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGePoint3dArray cps;
    AcGeDoubleArray knots, weights;
    double ct = 0.0, kt = 0.0;
    s.getNurbsData(degree, rational, closed, periodic, cps, knots, weights, ct, kt);
    return std::make_unique<AcDbSpline>(degree, rational, false, false, cps, knots, weights);
}

AcGeMatrix3d Rotation(double angle)
{
    AcGeMatrix3d m;
    return m.setToRotation(angle, AcGeVector3d::kZAxis, AcGePoint3d(3, 1, 0));
}

AcGeMatrix3d Translation(const AcGeVector3d& v)
{
    AcGeMatrix3d m;
    return m.setToTranslation(v);
}

AcGeMatrix3d Scaling(double scale, const AcGePoint3d& centre)
{
    AcGeMatrix3d m;
    return m.setToScaling(scale, centre);
}

// x to -x.
AcGeMatrix3d Mirror()
{
    AcGeMatrix3d m;
    m.entry[0][0] = -1.0;
    return m;
}

TEST(KeptGeometry, APolylineAnswersAsAFreshOneAfterEachChange)
{
    const std::vector<CurvePtr> probes = Probes();
    struct Case {
        const char* scenario;
        std::function<void(AcDbPolyline&)> change;
    };
    const std::vector<Case> cases = {
        {"bulge set", [](AcDbPolyline& p) { p.setBulgeAt(1, -0.8); }},
        {"vertex added", [](AcDbPolyline& p) { p.addVertexAt(2, AcGePoint2d(13, 6), 0.3); }},
        {"vertex removed", [](AcDbPolyline& p) { p.removeVertexAt(1); }},
        {"closed", [](AcDbPolyline& p) { p.setClosed(true); }},
        {"elevation set", [](AcDbPolyline& p) { p.setElevation(2.0); }},
        {"normal set", [](AcDbPolyline& p) { p.setNormal(AcGeVector3d(0, 0, -1)); }},
        {"rotated", [](AcDbPolyline& p) { p.transformBy(Rotation(0.3)); }},
        {"mirrored", [](AcDbPolyline& p) { p.transformBy(Mirror()); }},
        {"moved", [](AcDbPolyline& p) { p.transformBy(Translation(AcGeVector3d(0.5, -0.25, 0))); }},
        {"moved off its plane", [](AcDbPolyline& p) { p.transformBy(Translation(AcGeVector3d(0, 0, 1))); }},
        {"unchanged by the identity", [](AcDbPolyline& p) { p.transformBy(AcGeMatrix3d::kIdentity); }},
    };
    for (const Case& c : cases) {
        auto pl = pline({{0, 0, 0.4}, {8, 3, 0.0}, {16, -1, -0.6}, {24, 2, 0.2}, {30, 0}});
        Answers(*pl, probes); // everything it keeps made
        c.change(*pl);
        ExpectSameBits(Answers(*pl, probes), Answers(*FreshCopy(*pl), probes), c.scenario);
    }
}

// The polyline's own data, bit for bit: vertices, bulges, widths, plane.
std::vector<double> Data(const AcDbPolyline& pl)
{
    const AcGeVector3d n = pl.normal();
    std::vector<double> out{n.x, n.y, n.z, pl.elevation(), pl.thickness()};
    for (unsigned int i = 0; i < pl.numVerts(); ++i) {
        AcGePoint2d p;
        double b = 0.0, w0 = 0.0, w1 = 0.0;
        pl.getPointAt(i, p);
        pl.getBulgeAt(i, b);
        pl.getWidthsAt(i, w0, w1);
        out.insert(out.end(), {p.x, p.y, b, w0, w1});
    }
    return out;
}

// The identity, which the way back from a group in the world XY plane
// applies to every piece, is taken without its arithmetic for a polyline in
// that plane; the result must be what the arithmetic gives, which a matrix
// with a negative zero off the diagonal still goes through.
TEST(KeptGeometry, TheIdentityLeavesAPolylineAsTheFullTransformationDoes)
{
    const std::vector<CurvePtr> probes = Probes();
    AcGeMatrix3d throughTheSteps;
    throughTheSteps.entry[0][1] = -0.0;
    struct Case {
        const char* scenario;
        std::vector<Vtx> vertices;
        double elevation;
        AcGeVector3d normal;
    };
    const Case cases[] = {
        {"zeros of both signs", {{-0.0, 0, 0.4}, {8, -0.0, -0.0}, {0.0, 5, -0.6}, {24, 2}}, 0.0, AcGeVector3d::kZAxis},
        {"a negative zero elevation", {{0, 0, 0.4}, {8, 3}, {16, -1}}, -0.0, AcGeVector3d::kZAxis},
        {"at a height", {{1, 2, 0.4, 1, 2}, {8, 3}, {16, -1, 1.0}}, 2.5, AcGeVector3d::kZAxis},
        {"at survey coordinates", {{2.6e6, 1.3e6, 0.2}, {2.6e6 + 7, 1.3e6}, {-0.0, 3}}, -40.0, AcGeVector3d::kZAxis},
        {"the normal reversed", {{-0.0, 0, 0.4}, {8, 3}, {16, -1}}, -0.0, AcGeVector3d(0, 0, -1)},
    };
    for (const Case& c : cases) {
        auto taken = pline(c.vertices, false, c.elevation, c.normal);
        auto stepped = pline(c.vertices, false, c.elevation, c.normal);
        Answers(*taken, probes); // everything it keeps made
        ASSERT_EQ(taken->transformBy(AcGeMatrix3d::kIdentity), Acad::eOk);
        ASSERT_EQ(stepped->transformBy(throughTheSteps), Acad::eOk);
        ExpectSameBits(Data(*taken), Data(*stepped), c.scenario);
        ExpectSameBits(Answers(*taken, probes), Answers(*FreshCopy(*stepped), probes), c.scenario);
    }
}

TEST(KeptGeometry, ASplineAnswersAsAFreshOneAfterATransformation)
{
    const std::vector<CurvePtr> probes = Probes();
    struct Case {
        const char* scenario;
        AcGeMatrix3d xform;
        AcGeVector3d at; // where the spline is made: its control points moved by this
    };
    const AcGeVector3d survey(2.6e6, 1.3e6, 0);
    const std::vector<Case> cases = {
        {"rotated", Rotation(0.7), {}},
        {"scaled", Scaling(1.5, AcGePoint3d(2, 2, 0)), {}},
        {"moved", Translation(AcGeVector3d(0.125, 3, 0)), {}},
        {"unchanged by the identity", AcGeMatrix3d::kIdentity, {}},
        {"moved from survey coordinates to the origin", Translation(-survey), survey},
    };
    for (const Case& c : cases) {
        for (const bool rational : {false, true}) {
            std::vector<AcGePoint3d> cps = {{0, 0, 0}, {5, 8, 0}, {10, -6, 0}, {15, 7, 0}, {20, -3, 0}, {26, 4, 0}};
            for (AcGePoint3d& p : cps)
                p += c.at;
            auto s = nurbs(3, cps, {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4},
                           rational ? std::vector<double>{1, 2, 0.5, 1, 3, 1} : std::vector<double>{});
            Answers(*s, probes);
            s->transformBy(c.xform);
            ExpectSameBits(Answers(*s, probes), Answers(*FreshCopy(*s), probes), c.scenario);
        }
    }
}

std::unique_ptr<AcDbArc> FreshCopy(const AcDbArc& a)
{
    return std::make_unique<AcDbArc>(a.center(), a.normal(), a.radius(), a.startAngle(), a.endAngle());
}

std::unique_ptr<AcDbCircle> FreshCopy(const AcDbCircle& c)
{
    return std::make_unique<AcDbCircle>(c.center(), c.normal(), c.radius());
}

// Moves (and the identity), which take a group in a plane of world Z to the
// XY plane and back, are taken without the steps that change nothing for a
// line, an arc or a circle on that axis. The result must be what all the
// steps give, which a matrix with a negative zero off the diagonal still
// goes through: over many random curves with zeros of either sign, survey
// coordinates, the normal reversed or tilted (which takes all the steps
// either way), and ends near the angles 0 and 2 pi, whose angles are taken
// again from the moved end points.
TEST(KeptGeometry, AMoveLeavesLinesArcsAndCirclesAsTheFullTransformationDoes)
{
    const std::vector<CurvePtr> probes = Probes();
    std::mt19937_64 rng(14);
    auto pick = [&](std::initializer_list<double> values) {
        return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng));
    };
    auto coordinate = [&](double base) {
        const double u = std::uniform_real_distribution<double>(-30.0, 30.0)(rng);
        return pick({0.0, -0.0, u, base + u, base - 0.0});
    };
    const double near2Pi = std::nextafter(2.0 * kPi, 0.0);
    auto angle = [&] {
        const double u = std::uniform_real_distribution<double>(0.0, 2.0 * kPi)(rng);
        return pick({u, u, u, 0.0, -0.0, 1e-17, 1e-9, near2Pi, 2.0 * kPi - 1e-9, -1e-12});
    };
    const AcGeVector3d normals[] = {AcGeVector3d::kZAxis, AcGeVector3d(0, 0, -1), AcGeVector3d(-0.0, 0, 1),
                                    AcGeVector3d(0, -0.0, -1), AcGeVector3d(0.3, -0.2, 0.9)};
    auto lineData = [](const AcDbLine& l) {
        const AcGePoint3d s = l.startPoint(), e = l.endPoint();
        const AcGeVector3d n = l.normal();
        return std::vector<double>{s.x, s.y, s.z, e.x, e.y, e.z, n.x, n.y, n.z, l.thickness()};
    };
    auto circleData = [](const auto& c) {
        const AcGePoint3d p = c.center();
        const AcGeVector3d n = c.normal();
        return std::vector<double>{p.x, p.y, p.z, n.x, n.y, n.z, c.radius(), c.thickness()};
    };
    int arcAnglesMoved = 0; // arcs whose angles the identity changes in the last bit
    for (int i = 0; i < 3000; ++i) {
        const double base = pick({0.0, 2.6e6, -1.3e6});
        const AcGeVector3d n = normals[std::uniform_int_distribution<int>(0, 4)(rng)];
        const AcGePoint3d p(coordinate(base), coordinate(base), pick({0.0, -0.0, 2.5}));
        const AcGePoint3d q(coordinate(base), coordinate(base), pick({0.0, -0.0, -1.5}));
        const double r = pick({0.5, 7.25, 1e3}) * std::uniform_real_distribution<double>(0.5, 2.0)(rng);
        const double thickness = pick({0.0, -0.0, 1.5});
        const double a0 = angle(), a1 = angle();
        // A line, an arc and a circle; made twice, once for each matrix.
        auto make = [&] {
            auto l = std::make_unique<AcDbLine>(p, q);
            auto a = std::make_unique<AcDbArc>(p, n, r, a0, a1);
            auto c = std::make_unique<AcDbCircle>(p, n, r);
            l->setNormal(n);
            l->setThickness(thickness);
            a->setThickness(thickness);
            c->setThickness(thickness);
            std::vector<CurvePtr> curves;
            curves.push_back(std::move(l));
            curves.push_back(std::move(a));
            curves.push_back(std::move(c));
            return curves;
        };
        std::vector<CurvePtr> taken = make(), stepped = make();
        // The identity, or a move (never by -0, which the negative zero
        // of the other matrix would meet).
        AcGeMatrix3d move;
        if (i % 3 != 0)
            move = Translation(AcGeVector3d(-p.x + 0.0, pick({0.0, -p.y + 0.0, 12.5}), pick({0.0, -2.5, 1.75})));
        AcGeMatrix3d throughTheSteps = move;
        throughTheSteps.entry[0][1] = -0.0;
        const bool answer = i % 100 == 0;
        for (size_t k = 0; k < taken.size(); ++k) {
            if (answer)
                Answers(*taken[k], probes); // everything it keeps made
            ASSERT_EQ(taken[k]->transformBy(move), Acad::eOk);
            ASSERT_EQ(stepped[k]->transformBy(throughTheSteps), Acad::eOk);
        }
        const auto& ta = static_cast<const AcDbArc&>(*taken[1]);
        const auto& sa = static_cast<const AcDbArc&>(*stepped[1]);
        const auto& tc = static_cast<const AcDbCircle&>(*taken[2]);
        const auto& sc = static_cast<const AcDbCircle&>(*stepped[2]);
        ExpectSameBits(lineData(static_cast<const AcDbLine&>(*taken[0])),
                       lineData(static_cast<const AcDbLine&>(*stepped[0])), "line");
        std::vector<double> arcTaken = circleData(ta), arcStepped = circleData(sa);
        arcTaken.insert(arcTaken.end(), {ta.startAngle(), ta.endAngle()});
        arcStepped.insert(arcStepped.end(), {sa.startAngle(), sa.endAngle()});
        ExpectSameBits(arcTaken, arcStepped, "arc");
        ExpectSameBits(circleData(tc), circleData(sc), "circle");
        const double made[2] = {AcDbArc(p, n, r, a0, a1).startAngle(), AcDbArc(p, n, r, a0, a1).endAngle()};
        const double now[2] = {ta.startAngle(), ta.endAngle()};
        if (i % 3 == 0)
            arcAnglesMoved += std::memcmp(made, now, sizeof made) != 0;
        if (answer) {
            ExpectSameBits(Answers(ta, probes), Answers(*FreshCopy(sa), probes), "arc answers");
            ExpectSameBits(Answers(tc, probes), Answers(*FreshCopy(sc), probes), "circle answers");
        }
        if (testing::Test::HasFailure())
            FAIL() << "case " << i;
    }
    // Else the set would not show that the identity takes the angles again.
    EXPECT_GT(arcAnglesMoved, 0);
    // Any other matrix takes all the steps: here against a normal whose
    // negative zero sends it through them too.
    const AcGeMatrix3d others[] = {Rotation(0.3), Mirror(), Scaling(1.25, AcGePoint3d(2, 2, 0))};
    for (const AcGeMatrix3d& m : others) {
        for (const double z : {1.0, -1.0}) {
            const AcGePoint3d p(3.5, -0.0, 0), q(-0.0, 7.25, 0);
            AcDbLine lt(p, q), ls(p, q);
            AcDbArc at(p, AcGeVector3d(0, 0, z), 4.0, 0.25, 5.5), as(p, AcGeVector3d(-0.0, 0, z), 4.0, 0.25, 5.5);
            AcDbCircle ct(p, AcGeVector3d(0, 0, z), 4.0), cs(p, AcGeVector3d(-0.0, 0, z), 4.0);
            lt.setNormal(AcGeVector3d(0, 0, z));
            ls.setNormal(AcGeVector3d(-0.0, 0, z));
            for (AcDbCurve* c : std::initializer_list<AcDbCurve*>{&lt, &ls, &at, &as, &ct, &cs})
                ASSERT_EQ(c->transformBy(m), Acad::eOk);
            ExpectSameBits(lineData(lt), lineData(ls), "line, another matrix");
            std::vector<double> arcTaken = circleData(at), arcStepped = circleData(as);
            arcTaken.insert(arcTaken.end(), {at.startAngle(), at.endAngle()});
            arcStepped.insert(arcStepped.end(), {as.startAngle(), as.endAngle()});
            ExpectSameBits(arcTaken, arcStepped, "arc, another matrix");
            ExpectSameBits(circleData(ct), circleData(cs), "circle, another matrix");
        }
    }
    // A move that takes the centre past the largest double is refused, as
    // all the steps refuse it.
    const AcGePoint3d far(1.5e308, 0, 0);
    AcDbArc a(far, AcGeVector3d::kZAxis, 1.0, 0.5, 2.0);
    AcDbCircle c(far, AcGeVector3d::kZAxis, 1.0);
    EXPECT_EQ(a.transformBy(Translation(far.asVector())), Acad::eNotApplicable);
    EXPECT_EQ(c.transformBy(Translation(far.asVector())), Acad::eNotApplicable);
    EXPECT_EQ(a.center().x, far.x);
    EXPECT_EQ(c.center().x, far.x);
}

// Each change of an arc or a circle that keeps it in its plane (so that an
// intersection asks for its path in the same frame as before) must forget
// the path it kept. A new normal is a new frame, so it is left out here.
template <typename Curve>
void ExpectFreshAfterEachChange(const std::function<std::unique_ptr<Curve>()>& make,
                                const std::vector<std::pair<const char*, std::function<void(Curve&)>>>& changes)
{
    const std::vector<CurvePtr> probes = Probes();
    for (const auto& [scenario, change] : changes) {
        auto c = make();
        const std::vector<double> before = MeetingPoints(*c, probes); // its path made
        change(*c);
        ExpectSameBits(Answers(*c, probes), Answers(*FreshCopy(*c), probes), scenario);
        // Else a kept path that outlived the change would go unseen.
        EXPECT_NE(MeetingPoints(*c, probes), before) << scenario << ": the change should move a meeting point";
    }
}

TEST(KeptGeometry, AnArcOrACircleAnswersAsAFreshOneAfterEachChange)
{
    ExpectFreshAfterEachChange<AcDbArc>(
        [] { return std::make_unique<AcDbArc>(AcGePoint3d(12, 1, 0), AcGeVector3d::kZAxis, 7.0, -1.0, 2.5); },
        {
            {"centre set", [](AcDbArc& a) { a.setCenter(AcGePoint3d(12.5, 0.75, 0)); }},
            {"radius set", [](AcDbArc& a) { a.setRadius(6.5); }},
            {"start angle set", [](AcDbArc& a) { a.setStartAngle(0.5); }},
            {"end angle set", [](AcDbArc& a) { a.setEndAngle(0.5); }},
            {"rotated", [](AcDbArc& a) { a.transformBy(Rotation(0.3)); }},
            {"mirrored", [](AcDbArc& a) { a.transformBy(Mirror()); }},
            {"moved", [](AcDbArc& a) { a.transformBy(Translation(AcGeVector3d(0.5, -0.25, 0))); }},
            {"scaled", [](AcDbArc& a) { a.transformBy(Scaling(1.25, AcGePoint3d(2, 2, 0))); }},
        });
    ExpectFreshAfterEachChange<AcDbCircle>(
        [] { return std::make_unique<AcDbCircle>(AcGePoint3d(18, 2, 0), AcGeVector3d::kZAxis, 5.0); },
        {
            {"centre set", [](AcDbCircle& c) { c.setCenter(AcGePoint3d(18.5, 1.5, 0)); }},
            {"radius set", [](AcDbCircle& c) { c.setRadius(4.5); }},
            {"rotated", [](AcDbCircle& c) { c.transformBy(Rotation(0.3)); }},
            {"moved", [](AcDbCircle& c) { c.transformBy(Translation(AcGeVector3d(0.5, -0.25, 0))); }},
            {"scaled", [](AcDbCircle& c) { c.transformBy(Scaling(1.25, AcGePoint3d(2, 2, 0))); }},
        });
}

// Data that make no circle are refused on every call, not only on the one
// that first tries to make the path.
TEST(KeptGeometry, AnArcOrACircleThatIsNoCircleIsRefusedEachTime)
{
    const AcDbLine probe(AcGePoint3d(-20, 0.5, 0), AcGePoint3d(20, 0.5, 0));
    const AcDbArc a(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, -3.0, 0.0, 3.0);
    const AcDbCircle c(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, -3.0);
    const AcDbCurve* curves[2] = {&a, &c};
    for (const AcDbCurve* curve : curves)
        for (int call = 0; call < 2; ++call) {
            AcGePoint3dArray pts;
            EXPECT_EQ(curve->intersectWith(&probe, AcDb::kOnBothOperands, pts), Acad::eInvalidInput)
                << (curve == &a ? "arc" : "circle") << ", call " << call;
            EXPECT_EQ(pts.length(), 0);
        }
}

// Threads that ask a fresh arc or circle for its path at the same moment
// (one of them makes what it keeps) all get what one thread alone gets.
TEST(KeptGeometry, ThreadsAskingAFreshCurveAtOnceGetOneAnswer)
{
    const AcDbLine probe(AcGePoint3d(-20, 0.5, 0), AcGePoint3d(20, 1.5, 0));
    auto meet = [&](const AcDbCurve& c) {
        AcGePoint3dArray pts;
        c.intersectWith(&probe, AcDb::kOnBothOperands, pts);
        return sorted(pts);
    };
    const std::vector<AcGePoint3d> wantArc = meet(AcDbArc(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 6, -0.5, 3.5));
    const std::vector<AcGePoint3d> wantCircle = meet(AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 6));
    ASSERT_EQ(wantArc.size(), 2u);
    ASSERT_EQ(wantCircle.size(), 2u);
    std::atomic<int> wrong{0};
    for (int round = 0; round < 50; ++round) {
        const AcDbArc a(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 6, -0.5, 3.5);
        const AcDbCircle c(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 6);
        std::atomic<int> waiting{8};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                --waiting;
                while (waiting.load() > 0) {
                }
                const bool onArc = t % 2 == 0;
                if (meet(onArc ? static_cast<const AcDbCurve&>(a) : c) != (onArc ? wantArc : wantCircle))
                    ++wrong;
            });
        for (std::thread& th : threads)
            th.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// Readers of one curve on several threads, half of them intersecting in a
// frame whose normal is reversed (an arc drawn the other way): each must get
// what one thread alone gets, while the curve's kept path changes hands.
TEST(KeptGeometry, ReadersOnSeveralThreadsGetWhatOneThreadGets)
{
    auto pl = pline({{0, 0, 0.4}, {8, 3, 0.0}, {16, -1, -0.6}, {24, 2, 0.2}, {30, 0}});
    auto sp = nurbs(3, {{0, 0, 0}, {5, 8, 0}, {10, -6, 0}, {15, 7, 0}, {20, -3, 0}, {26, 4, 0}},
                    {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4});
    const AcDbArc up(AcGePoint3d(10, 0, 0), AcGeVector3d::kZAxis, 6, -3.0, 3.0);
    const AcDbArc down(AcGePoint3d(10, 0, 0), -AcGeVector3d::kZAxis, 6, -3.0, 3.0);
    const AcDbCurve* curves[2] = {pl.get(), sp.get()};
    auto meet = [](const AcDbCurve* c, const AcDbArc& a) {
        AcGePoint3dArray pts;
        c->intersectWith(&a, AcDb::kOnBothOperands, pts);
        return sorted(pts);
    };
    for (const AcDbCurve* c : curves) {
        const std::vector<AcGePoint3d> wantUp = meet(c, up), wantDown = meet(c, down);
        ASSERT_FALSE(wantUp.empty());
        ASSERT_FALSE(wantDown.empty());
        std::vector<int> wrong(8, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                const AcDbArc& a = t % 2 == 0 ? up : down;
                const std::vector<AcGePoint3d>& want = t % 2 == 0 ? wantUp : wantDown;
                for (int k = 0; k < 200; ++k) {
                    const std::vector<AcGePoint3d> got = meet(c, a);
                    if (got.size() != want.size() ||
                        std::memcmp(got.data(), want.data(), got.size() * sizeof(AcGePoint3d)) != 0)
                        ++wrong[t];
                }
            });
        for (std::thread& th : threads)
            th.join();
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ(wrong[t], 0) << "thread " << t;
    }
}

// Two long random walks (their element pairs too many to try them all)
// meet where the segments of one meet the other, each point once.
TEST(KeptGeometry, LongPathsMeetWhereTheirSegmentsMeet)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> step(-3.0, 3.0);
    auto walk = [&](int n) {
        std::vector<Vtx> vs;
        double x = 0.0, y = 0.0;
        for (int i = 0; i < n; ++i) {
            vs.push_back({x, y});
            x += step(rng);
            y += step(rng);
        }
        return pline(vs);
    };
    for (int round = 0; round < 4; ++round) {
        const auto a = walk(300), b = walk(200);
        AcGePoint3dArray got;
        a->intersectWith(b.get(), AcDb::kOnBothOperands, got);
        std::vector<AcGePoint3d> want;
        for (unsigned int i = 0; i + 1 < a->numVerts(); ++i) {
            AcGePoint3d p0, p1;
            a->getPointAt(i, p0);
            a->getPointAt(i + 1, p1);
            const AcDbLine seg(p0, p1);
            AcGePoint3dArray pts;
            seg.intersectWith(b.get(), AcDb::kOnBothOperands, pts);
            for (const AcGePoint3d& p : pts) {
                bool repeat = false;
                for (const AcGePoint3d& q : want)
                    repeat = repeat || q.distanceTo(p) <= 1e-9;
                if (!repeat)
                    want.push_back(p);
            }
        }
        ASSERT_GT(want.size(), 10u);
        const std::vector<AcGePoint3d> g = sorted(got);
        AcGePoint3dArray w;
        for (const AcGePoint3d& p : want)
            w.append(p);
        const std::vector<AcGePoint3d> ws = sorted(w);
        ASSERT_EQ(g.size(), ws.size()) << "round " << round;
        for (size_t k = 0; k < g.size(); ++k)
            EXPECT_LE(g[k].distanceTo(ws[k]), 1e-9) << "round " << round << " point " << k;
    }
}

// A zigzag touching a line at 200 of its vertices, each found by two
// segments: each meeting point is reported once.
TEST(KeptGeometry, ManyMeetingPointsAreEachReportedOnce)
{
    std::vector<Vtx> vs;
    for (int i = 0; i <= 400; ++i)
        vs.push_back({double(i), i % 2 == 0 ? 0.0 : 1.0});
    const auto zigzag = pline(vs);
    const AcDbLine across(AcGePoint3d(0.5, 0, 0), AcGePoint3d(400.5, 0, 0));
    AcGePoint3dArray pts;
    zigzag->intersectWith(&across, AcDb::kOnBothOperands, pts);
    const std::vector<AcGePoint3d> s = sorted(pts);
    ASSERT_EQ(s.size(), 200u);
    for (size_t k = 0; k < s.size(); ++k)
        EXPECT_EQ(s[k].x, 2.0 * double(k + 1));
}

} // namespace
