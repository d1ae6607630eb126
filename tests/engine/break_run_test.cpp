// Whole breaks on drawings: the pieces a user gets for every pair of curve
// classes, curves in a tilted plane, the pending order, cancelling (from
// another thread, and while a group's pieces wait), the engine thread's
// pause, two breaks in one command run, and the faults of the host that must
// lose no geometry.
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "engine/entity_copies.h"
#include "engine/result_codes.h"

namespace {

using P = AcGePoint3d;

class BreakRunTest : public DrawingTest {
protected:
    void TearDown() override
    {
        AbortRequested = false;
        DrawingTest::TearDown();
    }
    std::vector<AcDbObjectId> AddAll(const std::vector<std::string>& shapes)
    {
        std::vector<AcDbObjectId> ids;
        for (const std::string& s : shapes)
            ids.push_back(Add(s));
        return ids;
    }
    // Locks that copying one entity takes (its own and its property record's).
    int LocksPerCopy()
    {
        const AcDbObjectId probe = Add("LINE(100 100, 101 100)");
        const int before = TestHost::locksTaken();
        AcDbEntity* copy = nullptr;
        MakeMemoryCopy(probe, copy);
        delete copy;
        const int n = TestHost::locksTaken() - before;
        Erase(probe);
        return n;
    }
};

const std::vector<std::string> kCross = {"LINE(0 0, 10 0)", "LINE(5 -5, 5 5)"};

// The test host's 2D polyline is a container of vertices without curve
// operations of its own: its geometry is measured through the lightweight
// polyline of the same vertices.
std::string Measurable(std::string shape)
{
    if (shape.rfind("POLY2D(", 0) == 0)
        shape = "PLINE(" + shape.substr(7);
    return shape;
}

double LengthOf(const std::vector<std::string>& shapes)
{
    double total = 0.0;
    for (const std::string& s : shapes) {
        const auto e = MakeShape(Measurable(s));
        const auto* c = static_cast<const AcDbCurve*>(e.get());
        double end = 0, length = 0;
        c->getEndParam(end);
        c->getDistAtParam(end, length);
        total += length;
    }
    return total;
}

TEST_F(BreakRunTest, TwoCrossingLinesGiveFourPiecesAndBothSourcesGo)
{
    const std::vector<AcDbObjectId> ids = AddAll(kCross);
    Break(ids);
    EXPECT_EQ(Drawing(), Sorted({"LINE(0 0, 5 0)", "LINE(5 0, 10 0)", "LINE(5 -5, 5 0)", "LINE(5 0, 5 5)"}));
    EXPECT_TRUE(ids[0].isErased());
    EXPECT_TRUE(ids[1].isErased());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(BreakRunTest, PiecesKeepTheSourcesPropertiesAndCurvesThatMeetNothingStay)
{
    const AcDbObjectId layer = AddLayer(L"Pipes");
    const AcDbObjectId a = Add("LINE(0 0, 10 0)", layer);
    const AcDbObjectId b = Add("LINE(5 -5, 5 5)");
    const AcDbObjectId far = Add("CIRCLE(100 100, 3)");
    {
        AcAxDocLock lock(db_.get());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, a, AcDb::kForWrite), Acad::eOk);
        e->setColorIndex(5);
        e->setLineWeight(AcDb::kLnWt035);
        e->setLinetypeScale(3.0);
        e->close();
    }
    Break({a, b, far});
    EXPECT_FALSE(far.isErased());
    int fromA = 0;
    for (const AcDbObjectId& id : LiveIds()) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
        if (e->layerId() == layer) {
            ++fromA;
            EXPECT_EQ(e->colorIndex(), 5);
            EXPECT_EQ(e->lineWeight(), AcDb::kLnWt035);
            EXPECT_EQ(e->linetypeScale(), 3.0);
        }
        e->close();
    }
    EXPECT_EQ(fromA, 2);
    EXPECT_EQ(LiveIds().size(), 5u);
}

TEST_F(BreakRunTest, ArcsAndCirclesLeadThePendingList)
{
    const std::vector<AcDbObjectId> ids =
        AddAll({"LINE(0 0, 1 0)", "ARC(0 0, 1, 0, 90)", "CIRCLE(0 0, 1)", "SPLINE(0 0, 1 1, 2 0)"});
    std::deque<AcDbObjectId> selection(ids.begin(), ids.end());
    CopyMap copies;
    CopySelection(selection, copies);
    const PendingList pending = BuildPendingList(copies);
    std::vector<AcDbObjectId> order;
    for (const CopyRef& r : pending)
        order.push_back(r.SourceId);
    // line 5, arc 7, circle 9, spline 12 -> 9, 7, 5, 12
    EXPECT_EQ(order, (std::vector<AcDbObjectId>{ids[2], ids[1], ids[0], ids[3]}));
}

TEST_F(BreakRunTest, SelectionsThatGiveNothingToBreak)
{
    struct Case {
        const char* name;
        std::vector<std::string> shapes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"non-planar only", {"SPLINE(0 0 0, 5 0 3, 5 5 0, 0 5 4)", "SPLINE(0 5 0, 5 0 3, 0 0 1, 5 5 4)"}},
        {"crossing lines in different planes", {"LINE(0 0 0, 10 0 0)", "LINE(5 -5 1, 5 5 1)"}},
        {"parallel lines", {"LINE(0 0, 10 0)", "LINE(0 0.5, 10 0.5)"}},
    };
    for (const Case& c : cases) {
        NewDrawing();
        const std::vector<AcDbObjectId> ids = AddAll(c.shapes);
        const std::vector<std::string> before = Drawing();
        CDivData data;
        Select(data, ids);
        EXPECT_EQ(data.BreakAll(), ResultOk) << c.name;
        EXPECT_TRUE(data.Selection.empty()) << c.name;
        EXPECT_TRUE(data.EraseList.empty()) << c.name;
        EXPECT_FALSE(data.Copies) << c.name;
        EXPECT_EQ(Drawing(), before) << c.name;
        EXPECT_EQ(LiveIds(), ids) << c.name;
    }
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

// Every class against every other. The "across" shapes lie along y = 0
// over x in [-10, 10]; the "upright" ones stand near x = 1 and are met once
// by each across shape, or twice when they are closed.
TEST_F(BreakRunTest, EveryClassAgainstEveryOtherGivesThePiecesAUserExpects)
{
    struct Shape {
        std::string text;
        std::string pieceClass;
        bool closed;
    };
    const Shape across[] = {
        {"LINE(-10 0, 10 0)", "AcDbLine", false},
        {"ARC(0 -100, 100, 80, 100)", "AcDbArc", false},
        {"SPLINE(-10 0, 0 0.5, 10 0)", "AcDbSpline", false},
        {"PLINE(-10 0, -5 0.3, 10 0)", "AcDbPolyline", false},
        {"POLY2D(-10 0.2, 10 -0.2)", "AcDbPolyline", false},
    };
    const Shape upright[] = {
        {"LINE(1 -10, 1 10)", "AcDbLine", false},
        {"PLINE(1 -10, 1.5 0.7, 1 10)", "AcDbPolyline", false},
        {"POLY2D(2 -10, 2 10)", "AcDbPolyline", false},
        {"SPLINE(1 -10, 2 0, 1 10)", "AcDbSpline", false},
        {"ARC(1 0, 3, 45, 315)", "AcDbArc", false},
        {"CIRCLE(1 0, 3)", "AcDbArc", true},
        {"CPLINE(-2 -3, 4 -3, 4 3, -2 3)", "AcDbPolyline", true},
    };
    for (const Shape& h : across) {
        for (const Shape& v : upright) {
            NewDrawing();
            AddAll({h.text, v.text});
            const double length = LengthOf({h.text, v.text});
            Break(LiveIds());
            const std::string name = h.text + " x " + v.text;
            const int crossings = v.closed ? 2 : 1;
            std::map<std::string, int> expected;
            expected[h.pieceClass] += crossings + 1;
            expected[v.pieceClass] += 2;
            std::vector<std::string> counts;
            for (const auto& [cls, n] : expected)
                counts.push_back(cls + ":" + std::to_string(n));
            EXPECT_EQ(ClassCounts(), counts) << name;
            EXPECT_NEAR(TotalLength(), length, 1e-6 * length) << name;
            EXPECT_TRUE(Covers({Measurable(h.text), Measurable(v.text)})) << name;
        }
    }
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(BreakRunTest, ClosedCurvesAgainstEachOther)
{
    struct Case {
        std::vector<std::string> shapes;
        std::vector<std::string> counts;
    };
    const Case cases[] = {
        {{"CIRCLE(0 0, 5)", "CIRCLE(6 0, 5)"}, {"AcDbArc:4"}},
        {{"CPLINE(0 0, 10 0, 10 10, 0 10)", "CPLINE(5 5, 15 5, 15 15, 5 15)"}, {"AcDbPolyline:4"}},
        {{"CIRCLE(0 0, 5)", "CPLINE(3 -10, 20 -10, 20 10, 3 10)"}, {"AcDbArc:2", "AcDbPolyline:2"}},
        // Tangent: one point each, too few to cut a closed curve.
        {{"CIRCLE(0 0, 5)", "CIRCLE(10 0, 5)"}, {"AcDbCircle:2"}},
    };
    for (const Case& c : cases) {
        NewDrawing();
        AddAll(c.shapes);
        const double length = TotalLength();
        Break(LiveIds());
        EXPECT_EQ(ClassCounts(), c.counts) << c.shapes[0] << " x " << c.shapes[1];
        EXPECT_NEAR(TotalLength(), length, 1e-6 * length);
        EXPECT_TRUE(Covers(c.shapes));
    }
}

TEST_F(BreakRunTest, CurvesInATiltedPlaneAreBrokenAndPutBackInIt)
{
    // Two crossing lines in the plane x + z = 10, with that plane's normal.
    std::vector<AcDbObjectId> ids;
    for (const char* shape : {"LINE(0 0 10, 10 0 0)", "LINE(5 -5 5, 5 5 5)"}) {
        auto line = MakeShape(shape);
        static_cast<AcDbLine*>(line.get())->setNormal(AcGeVector3d(1, 0, 1).normal());
        ids.push_back(AddEntity(line.release()));
    }
    Break(ids);
    EXPECT_EQ(Drawing(), Sorted({"LINE(0 0 10, 5 0 5)", "LINE(5 0 5, 10 0 0)", "LINE(5 -5 5, 5 0 5)",
                                 "LINE(5 0 5, 5 5 5)"}));
}

// The engine thread, cancelled from another thread while the second of three
// groups (three planes, two crossing lines in each) is under way. The last
// piece of the first group is refused, and its notice holds the engine thread
// until the cancel has been given: the second group starts only after it.
TEST_F(BreakRunTest, ACancelDuringTheSecondGroupKeepsTheFirstGroupsPiecesAndErasesNothing)
{
    const std::vector<std::string> shapes = {"LINE(0 0 0, 10 0 0)",   "LINE(5 -5 0, 5 5 0)",
                                             "LINE(0 0 10, 10 0 10)", "LINE(5 -5 10, 5 5 10)",
                                             "LINE(0 0 20, 10 0 20)", "LINE(5 -5 20, 5 5 20)"};
    const std::vector<AcDbObjectId> ids = AddAll(shapes);
    CDivData data;
    Select(data, ids);
    TestHost::refuseAppends(1, 3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
#ifdef _WIN32
    TestHost::startClosingMessageBoxes(std::chrono::milliseconds(500));
#else
    TestHost::setMessageBoxHandler([deadline](const TestHost::MessageBoxRecord&) {
        while (!AbortRequested && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return 1; // OK
    });
#endif
    data.InProgress = true;
    StartEngineThread();
    std::thread canceller([deadline] {
        while (TestHost::messageBoxTexts().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        AbortRequested = true;
    });
    data.EngineThread->join();
    canceller.join();
    TestHost::setMessageBoxHandler(nullptr);

    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"Error 400-0011"});
    EXPECT_FALSE(data.InProgress);
    EXPECT_TRUE(data.Selection.empty());
    EXPECT_TRUE(data.EraseList.empty());
    EXPECT_FALSE(data.Copies);
    std::vector<std::string> expected;
    for (const std::string& s : shapes)
        expected.push_back(Describe(MakeShape(s).get()));
    for (const char* piece : {"LINE(0 0, 5 0)", "LINE(5 0, 10 0)", "LINE(5 -5, 5 0)"})
        expected.push_back(piece);
    EXPECT_EQ(Drawing(), Sorted(expected));
    for (const AcDbObjectId& id : ids)
        EXPECT_FALSE(id.isErased());
}

// A cancel in the splitting phase, when the pieces of the curves split
// before it wait in the output list: they are deleted, not appended, and no
// source is erased.
TEST_F(BreakRunTest, ACancelWhileAGroupsPiecesWaitLeavesTheDrawingAsItWas)
{
    const std::vector<AcDbObjectId> ids = AddAll(
        {"LINE(0 0, 50 0)", "LINE(10 -5, 10 5)", "LINE(20 -5, 20 5)", "LINE(30 -5, 30 5)", "LINE(40 -5, 40 5)"});
    const std::vector<std::string> before = Drawing();
    CDivData data;
    Select(data, ids);
    // The third split: the horizontal's five pieces and the first
    // vertical's two are in the output list by then.
    bool raised = false;
    TestHost::atSplit(
        [&raised] {
            AbortRequested = true;
            raised = true;
        },
        /*skip=*/2);
    EXPECT_EQ(data.BreakAll(), ResultOk);
    ASSERT_TRUE(raised);
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(LiveIds(), ids);
    for (const AcDbObjectId& id : ids)
        EXPECT_FALSE(id.isErased());
    EXPECT_TRUE(data.EraseList.empty());
    EXPECT_FALSE(data.Copies);
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

// The engine thread lowers InProgress only after its pause, after a complete
// run and after a cancelled one: no sooner than 300 ms after the run's last
// step (natively the notice of its last erase) or, where that cannot be
// timed, after the thread's start.
TEST_F(BreakRunTest, InProgressIsLoweredNoSoonerThanThePauseAfterTheRun)
{
    using Clock = std::chrono::steady_clock;
#ifdef _WIN32
    // A sleep there may end up to one tick of the system timer early.
    const auto pause = std::chrono::milliseconds(300 - 16);
#else
    const auto pause = std::chrono::milliseconds(300);
#endif
    for (const bool cancelled : {false, true}) {
        NewDrawing();
        TestHost::clearFaults();
        TestHost::clearMessageBoxes();
        const std::vector<AcDbObjectId> ids = AddAll(kCross);
        CDivData data;
        Select(data, ids);
        AbortRequested = cancelled;
        // The erase of the second line, the last step of a complete run.
        TestHost::refuseErase(ids[1]);
        std::atomic<Clock::rep> lastStep{0};
        TestHost::setMessageBoxHandler([&lastStep](const TestHost::MessageBoxRecord&) {
            lastStep = Clock::now().time_since_epoch().count();
            return 1; // OK
        });
        data.InProgress = true;
        const Clock::time_point start = Clock::now();
        StartEngineThread();
        while (data.InProgress)
            std::this_thread::yield();
        const Clock::time_point lowered = Clock::now();
        data.EngineThread->join();
        TestHost::setMessageBoxHandler(nullptr);
        const Clock::time_point from = lastStep != 0 ? Clock::time_point(Clock::duration(lastStep.load())) : start;
        EXPECT_GE(lowered - from, pause) << (cancelled ? "cancelled" : "complete");
        EXPECT_EQ(TestHost::messageBoxTexts().size(), cancelled ? 0u : 1u);
        EXPECT_EQ(ids[0].isErased(), !cancelled);
    }
}

// Copies keep their source's plane: a circle, an arc, a 2D polyline and a
// line in one tilted plane are broken together, and every piece lies in
// that plane with the sources' normal.
TEST_F(BreakRunTest, CurvesOfEveryPlaneCarryingClassInATiltedPlaneKeepIt)
{
    const AcGeVector3d n = AcGeVector3d(0.3, -0.5, 0.8).normal();
    const double elevation = 4.0;
    // The plane's own coordinates, as the host maps them for this normal.
    const auto world = [&](double x, double y) {
        AcDbPolyline frame;
        frame.addVertexAt(0, AcGePoint2d(x, y));
        frame.setNormal(n);
        frame.setElevation(elevation);
        AcGePoint3d p;
        frame.getPointAt(0u, p);
        return p;
    };
    auto* line = new AcDbLine(world(-10, 0), world(20, 0));
    line->setNormal(n);
    const AcDbObjectId ids[] = {
        AddEntity(line),
        AddEntity(new AcDbCircle(world(0, 0), n, 3.0)),     // crossed twice, at x = -3 and 3
        AddEntity(new AcDbArc(world(8, 0), n, 2.0, M_PI / 2, 3 * M_PI / 2)), // crossed once, at x = 6
        [&] {                                                 // crossed once, at x = 15
            auto* pl = new AcDb2dPolyline();
            pl->appendVertex(new AcDb2dVertex(P(15, -5, 0)));
            pl->appendVertex(new AcDb2dVertex(P(15, 5, 0)));
            pl->setNormal(n);
            pl->setElevation(elevation);
            return AddEntity(pl);
        }(),
    };
    // The test host's 2D polyline has no curve operations: its length of 10
    // is added by hand.
    const double length = TotalLength() + 10.0;
    Break(std::vector<AcDbObjectId>(std::begin(ids), std::end(ids)));
    EXPECT_EQ(ClassCounts(), (std::vector<std::string>{"AcDbArc:4", "AcDbLine:5", "AcDbPolyline:2"}));
    EXPECT_NEAR(TotalLength(), length, 1e-6 * length);
    const AcGePlane plane(world(0, 0), n);
    for (const AcDbObjectId& id : LiveIds()) {
        AcDbCurve* c = nullptr;
        ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
        AcGeVector3d normal;
        if (c->isA() == AcDbLine::desc())
            normal = static_cast<AcDbLine*>(c)->normal();
        else if (c->isA() == AcDbArc::desc())
            normal = static_cast<AcDbArc*>(c)->normal();
        else if (c->isA() == AcDbPolyline::desc())
            normal = static_cast<AcDbPolyline*>(c)->normal();
        EXPECT_TRUE(normal.isEqualTo(n)) << Describe(c);
        double s = 0, e = 0;
        c->getStartParam(s);
        c->getEndParam(e);
        for (const double t : {s, 0.5 * (s + e), e}) {
            AcGePoint3d p;
            c->getPointAtParam(t, p);
            EXPECT_NEAR(plane.signedDistanceTo(p), 0.0, 1e-9) << Describe(c);
        }
        c->close();
    }
}

TEST_F(BreakRunTest, TwoBreaksInOneCommandRun)
{
    CDivData data;
    Select(data, AddAll(kCross));
    data.InProgress = true;
    StartEngineThread();
    data.EngineThread->join();
    EXPECT_FALSE(data.InProgress);
    EXPECT_TRUE(data.EraseList.empty());
    EXPECT_EQ(LiveIds().size(), 4u);

    Select(data, AddAll({"CIRCLE(50 0, 5)", "LINE(40 0, 60 0)"}));
    ASSERT_EQ(data.Selection.size(), 2u);
    data.InProgress = true;
    StartEngineThread();
    data.EngineThread->join();
    EXPECT_FALSE(data.InProgress);
    EXPECT_EQ(ClassCounts(), (std::vector<std::string>{"AcDbArc:2", "AcDbLine:7"}));
}

// Faults of the host during a break of two crossing lines: each gives its
// notice (if any), and the drawing still holds every stretch of both lines.
TEST_F(BreakRunTest, HostFaultsGiveTheirNoticesAndLoseNoGeometry)
{
    struct Case {
        const char* name;
        std::function<void(const std::vector<AcDbObjectId>&, AcDbObjectId modelSpace, int perCopy)> fault;
        std::vector<std::wstring> notices;
        std::size_t live;
    };
    const Case cases[] = {
        {"lock refused while copying", [](auto&, AcDbObjectId, int) { TestHost::refuseLocks(1); }, {}, 2},
        {"source not opened",
         [](auto& ids, AcDbObjectId, int) { TestHost::failOpen(ids[0]); },
         {L"Error 702-00", L"PointerObject error #1133"},
         2},
        {"lock refused while appending",
         [](auto&, AcDbObjectId, int perCopy) { TestHost::refuseLocks(1, 2 * perCopy); }, {}, 4},
        {"block not opened", [](auto&, AcDbObjectId ms, int) { TestHost::failOpen(ms); },
         {L"Error 402-36", L"Error 402-36", L"Error 402-36", L"Error 402-36"}, 2},
        {"block not upgraded", [](auto&, AcDbObjectId ms, int) { TestHost::failUpgradeOpen(ms); },
         {L"Error 401-02", L"Error 401-02", L"Error 401-02", L"Error 401-02"}, 2},
        {"append refused", [](auto&, AcDbObjectId, int) { TestHost::refuseAppends(1); }, {L"Error 400-0011"}, 4},
        {"source not upgraded for erasing", [](auto& ids, AcDbObjectId, int) { TestHost::failUpgradeOpen(ids[0]); },
         {L"Error 401-01"}, 5},
        {"erase refused", [](auto& ids, AcDbObjectId, int) { TestHost::refuseErase(ids[1]); },
         {L"Error 400-0014"}, 5},
        {"lock refused while erasing",
         [](auto&, AcDbObjectId, int perCopy) { TestHost::refuseLocks(1, 2 * perCopy + 4); }, {}, 5},
        // The first line's plane: it takes part in no group, and the second
        // has nothing to meet.
        {"plane query refused", [](auto&, AcDbObjectId, int) { TestHost::refusePlanes(1); }, {}, 2},
        // The first line's split: it stays whole; the second is split.
        {"split refused", [](auto&, AcDbObjectId, int) { TestHost::refuseSplits(1); }, {}, 3},
#ifndef _WIN32
        {"block open throws", [](auto&, AcDbObjectId ms, int) { TestHost::throwOnOpen(ms); },
         {L"Error 105", L"Error 105", L"Error 105", L"Error 105"}, 2},
#endif
    };
    for (const Case& c : cases) {
        NewDrawing();
        TestHost::clearFaults();
        TestHost::clearMessageBoxes();
        const int perCopy = LocksPerCopy();
        const std::vector<AcDbObjectId> ids = AddAll(kCross);
        CDivData data;
        Select(data, ids);
        c.fault(ids, db_->modelSpaceId(), perCopy);
        data.BreakAll();
        TestHost::clearFaults();
        std::vector<std::wstring> notices = TestHost::messageBoxTexts();
        // The open failure's notice carries a text of its own after the code.
        for (std::wstring& n : notices)
            if (n.rfind(L"Error 702-00", 0) == 0)
                n = L"Error 702-00";
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_TRUE(Covers(kCross)) << c.name;
        EXPECT_EQ(LiveIds().size(), c.live) << c.name;
    }
}

// The erase step has no checkpoint: a cancel that arrives there (here while
// the notice of a refused erase is open) lets the run finish.
TEST_F(BreakRunTest, ACancelDuringTheEraseStepLetsTheRunFinish)
{
    const std::vector<AcDbObjectId> ids = AddAll(kCross);
    CDivData data;
    Select(data, ids);
    TestHost::refuseErase(ids[0]);
    TestHost::setMessageBoxHandler([](const TestHost::MessageBoxRecord&) {
        AbortRequested = true;
        return 1; // OK
    });
    data.BreakAll();
    TestHost::setMessageBoxHandler(nullptr);
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"Error 400-0014"});
    EXPECT_FALSE(ids[0].isErased());
    EXPECT_TRUE(ids[1].isErased());
    EXPECT_EQ(LiveIds().size(), 5u);
}

// A source one of whose pieces could not be appended is not erased: erasing
// it would lose the stretch that the missing piece covers.
TEST_F(BreakRunTest, ASourceWhosePieceWasNotAppendedStays)
{
    const std::vector<AcDbObjectId> ids = AddAll(kCross);
    CDivData data;
    Select(data, ids);
    TestHost::refuseAppends(1, 1); // the second piece of the first line
    data.BreakAll();
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"Error 400-0011"});
    EXPECT_FALSE(ids[0].isErased());
    EXPECT_TRUE(ids[1].isErased());
    EXPECT_TRUE(Covers(kCross));
}

// Random segments, checked against a brute-force count of their crossings.
TEST_F(BreakRunTest, RandomSegmentsGiveAsManyPiecesAsTheirCrossingsMake)
{
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> coord(0.0, 150.0);
    std::uniform_real_distribution<double> angle(0.0, 2 * M_PI);
    struct Seg {
        double x0, y0, x1, y1;
    };
    std::vector<Seg> segs(600);
    std::vector<AcDbObjectId> ids;
    for (Seg& s : segs) {
        s.x0 = coord(rng);
        s.y0 = coord(rng);
        const double a = angle(rng);
        s.x1 = s.x0 + 20 * std::cos(a);
        s.y1 = s.y0 + 20 * std::sin(a);
        ids.push_back(AddEntity(new AcDbLine(P(s.x0, s.y0, 0), P(s.x1, s.y1, 0))));
    }
    auto cross = [](double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    std::size_t expected = 0;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        int k = 0;
        for (std::size_t j = 0; j < segs.size(); ++j) {
            if (i == j)
                continue;
            const Seg& a = segs[i];
            const Seg& b = segs[j];
            const double d1 = cross(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0);
            const double d2 = cross(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
            const double d3 = cross(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0);
            const double d4 = cross(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
            if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)))
                ++k;
        }
        expected += static_cast<std::size_t>(k) + 1;
    }
    Break(ids);
    EXPECT_GT(expected, segs.size() * 2);
    EXPECT_EQ(LiveIds().size(), expected);
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

} // namespace
