// The curve kernel at the scale of whole drawings. A full break by the
// engine of each drawing (selection, copies, alignment, sampling, grid,
// intersection, splitting, append, erase) beside OpenCASCADE's
// Geom2dAPI_InterCurveCurve on the pairs whose boxes meet, with the pieces
// counted by the same rules (the counts must agree); and the growth of two
// kernel costs with the size of one curve: loading a fit spline (made,
// measured and intersected once) and one line crossing a long zigzag
// polyline. Repetitions run interleaved in random order; medians are kept
// and the ratios printed at the end.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../interleaved_run.h"
#include "drawing/model_space.h"
#include "drawings.h"
#include "engine/div_data.h"
#include "host/host.h"
#include "host/test_host.h"
#include "shell/text_table.h"

using namespace benchdrawing;

namespace {

const Drawing& DrawingOf(int which)
{
    static const std::vector<Drawing> drawings = {BulgePolylines(2000, 20, 1), BulgePolylines(4000, 20, 1),
                                                  SplinesAndLines(1000, 2), MixedCurves(10000, 3)};
    return drawings.at(static_cast<size_t>(which));
}

const char* const kDrawingNames[] = {"2,000 bulge polylines", "4,000 bulge polylines",
                                     "1,000 splines + 1,000 lines", "10,000 lines, arcs, circles"};

AcDbEntity* MakeEntity(const Curve& c)
{
    switch (c.kind) {
    case Curve::kLine:
        return new AcDbLine(AcGePoint3d(c.points[0].x, c.points[0].y, 0.0),
                            AcGePoint3d(c.points[1].x, c.points[1].y, 0.0));
    case Curve::kArc:
        return new AcDbArc(AcGePoint3d(c.cx, c.cy, 0.0), c.r, c.a0, c.a1);
    case Curve::kCircle:
        return new AcDbCircle(AcGePoint3d(c.cx, c.cy, 0.0), AcGeVector3d::kZAxis, c.r);
    case Curve::kPolyline: {
        auto* pl = new AcDbPolyline(static_cast<unsigned int>(c.points.size()));
        for (unsigned int i = 0; i < c.points.size(); ++i)
            pl->addVertexAt(i, AcGePoint2d(c.points[i].x, c.points[i].y), c.points[i].bulge);
        return pl;
    }
    case Curve::kSpline: {
        AcGePoint3dArray ctrl;
        AcGeDoubleArray knots, weights;
        for (const Vertex& v : c.points)
            ctrl.append(AcGePoint3d(v.x, v.y, 0.0));
        const int spans = static_cast<int>(c.points.size()) - 3;
        for (int i = 0; i < 3; ++i)
            knots.append(0.0);
        for (int i = 0; i <= spans; ++i)
            knots.append(double(i));
        for (int i = 0; i < 3; ++i)
            knots.append(double(spans));
        return new AcDbSpline(3, false, false, false, ctrl, knots, weights);
    }
    }
    return nullptr;
}

std::vector<AcDbObjectId> BuildDrawing(AcDbDatabase& db, const Drawing& d)
{
    std::vector<AcDbObjectId> ids;
    AcAxDocLock lock(&db);
    AcDbBlockTableRecord* ms = nullptr;
    acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
    for (const Curve& c : d) {
        AcDbEntity* e = MakeEntity(c);
        AcDbObjectId id;
        ms->appendAcDbEntity(id, e);
        e->close();
        ids.push_back(id);
    }
    ms->close();
    return ids;
}

// Pieces OpenCASCADE gives each drawing, checked by the engine's benchmark
// whichever runs first.
std::map<int, size_t>& Pieces()
{
    static std::map<int, size_t> pieces;
    return pieces;
}

void CheckPieces(benchmark::State& state, int which, size_t pieces, const char* who)
{
    state.counters["pieces"] = static_cast<double>(pieces);
    const auto it = Pieces().find(which);
    if (it == Pieces().end())
        Pieces()[which] = pieces;
    else if (it->second != pieces)
        state.SkipWithError(
            (std::string(who) + " counts " + std::to_string(pieces) + " pieces, the other " + std::to_string(it->second))
                .c_str());
}

void BM_EngineBreak(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const Drawing& d = DrawingOf(which);
    TestHost::reset();
    CTextTable texts;
    size_t pieces = 0;
    for (auto _ : state) {
        auto db = std::make_unique<AcDbDatabase>();
        TestHost::setWorkingDatabase(db.get());
        TestHost::pickObjects(BuildDrawing(*db, d));
        const auto start = std::chrono::steady_clock::now();
        {
            CDivData data;
            data.SelectObjects();
            data.BreakAll();
        }
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        pieces = ModelSpaceEntities(*db).size();
        TestHost::setWorkingDatabase(nullptr);
        db.reset();
    }
    if (!TestHost::messageBoxTexts().empty())
        state.SkipWithError("the break showed notices");
    CheckPieces(state, which, pieces, "the engine");
}

void BM_OpenCascade(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    std::unique_ptr<OcctDrawing, void (*)(OcctDrawing*)> o(MakeOcctDrawing(DrawingOf(which)), FreeOcctDrawing);
    size_t pieces = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pieces = OcctPieces(*o));
    CheckPieces(state, which, pieces, "OpenCASCADE");
}

// The process's peak resident memory, in MB: since the last ResetPeak()
// where the system can reset it (the highest of the whole run otherwise,
// which with repetitions interleaved is that of the largest size run so far).
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Brings the peak down to the memory resident now, and returns that.
double ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return PeakMegabytes();
}

// Page faults of the process so far (memory touched for the first time).
long PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// A fit spline of n points 1 apart along a spiral with turns 2 apart: made
// from its fit points, its length measured, and one line across it
// intersected with it. A spiral, so that its coordinates stay small (about
// sqrt(n)): along a straight run n long the arc-length quadrature of the
// spans far from the origin meets rounding of their coordinates and
// subdivides to its depth limit, a cost that grows with the coordinates,
// not with the points.
void BM_FitSplineLoad(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    AcGePoint3dArray fit;
    double reach = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double angle = std::sqrt(2.0 * kPi * i), r = angle / kPi;
        fit.append(AcGePoint3d(r * std::cos(angle), r * std::sin(angle), 0.0));
        reach = r;
    }
    const AcDbLine across(AcGePoint3d(-reach - 1.0, 0.5, 0.0), AcGePoint3d(reach + 1.0, 0.5, 0.0));
    int found = 0;
    for (auto _ : state) {
        AcDbSpline spline(fit, AcGeVector3d::kIdentity, AcGeVector3d::kIdentity);
        double end = 0.0, length = 0.0;
        spline.getEndParam(end);
        spline.getDistAtParam(end, length);
        AcGePoint3dArray points;
        spline.intersectWith(&across, AcDb::kOnBothOperands, points);
        found = points.length();
        benchmark::DoNotOptimize(length);
    }
    state.counters["points"] = found;
}

// A zigzag polyline of n vertices, 10 high, crossed along its middle by one
// line: n - 1 meeting points. Before it the freed memory of the process is
// given back to the system, so that every size meets fresh memory, as the
// first break of a drawing does: otherwise a small size reuses the pages
// of earlier repetitions while a large one, whose blocks the allocator maps
// afresh beyond its threshold, never can, and the growth would compare
// warm memory with cold.
void BM_ZigzagCrossing(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    AcDbPolyline zigzag(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i)
        zigzag.addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(i, (i % 2) * 10.0));
    const AcDbLine across(AcGePoint3d(-1.0, 5.0, 0.0), AcGePoint3d(n, 5.0, 0.0));
    int found = 0;
    malloc_trim(0);
    const double before = ResetPeak();
    const long faults = PageFaults();
    for (auto _ : state) {
        AcGePoint3dArray points;
        zigzag.intersectWith(&across, AcDb::kOnBothOperands, points);
        found = points.length();
    }
    state.counters["points"] = found;
    state.counters["page faults"] = double(PageFaults() - faults);
    state.counters["peak MB"] = PeakMegabytes();
    state.counters["added MB"] = PeakMegabytes() - before;
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_EngineBreak)->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCascade)->DenseRange(0, 3)->Iterations(1)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
// The growth figures are medians of 7: a single call of these swings by a
// third with the machine's load and with whether its memory is fresh.
constexpr int kGrowthRepetitions = 7;
BENCHMARK(BM_FitSplineLoad)->Arg(5000)->Arg(20000)->Arg(80000)->Iterations(1)->Repetitions(kGrowthRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZigzagCrossing)->Arg(10000)->Arg(100000)->Arg(400000)->Iterations(1)->Repetitions(kGrowthRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each median for the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                ms_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    void PrintTable() const
    {
        for (int i = 0; i < 4; ++i) {
            const double e = at("BM_EngineBreak/" + std::to_string(i));
            const double o = at("BM_OpenCascade/" + std::to_string(i));
            if (e > 0 && o > 0)
                std::printf("%-30s engine %9.1f ms  OpenCASCADE %9.1f ms  ratio %.2f\n", kDrawingNames[i], e, o,
                            e / o);
        }
        growth("fit spline", "BM_FitSplineLoad/", {5000, 20000, 80000});
        growth("zigzag polyline", "BM_ZigzagCrossing/", {100000, 400000});
    }

private:
    double at(const std::string& name) const
    {
        const auto it = ms_.find(name);
        return it == ms_.end() ? 0.0 : it->second;
    }
    void growth(const char* what, const std::string& prefix, const std::vector<int>& sizes) const
    {
        for (size_t k = 0; k + 1 < sizes.size(); ++k) {
            const double a = at(prefix + std::to_string(sizes[k])), b = at(prefix + std::to_string(sizes[k + 1]));
            if (a > 0 && b > 0)
                std::printf("%s: %d -> %d: %.1f ms -> %.1f ms, time x%.2f for size x%.0f\n", what, sizes[k],
                            sizes[k + 1], a, b, b / a, double(sizes[k + 1]) / sizes[k]);
        }
    }
    std::map<std::string, double> ms_;
};

} // namespace

int main(int argc, char** argv)
{
    TableReporter reporter;
    const int status = RunInterleaved(argc, argv, reporter);
    if (status == 0)
        reporter.PrintTable();
    benchmark::Shutdown();
    return status;
}
