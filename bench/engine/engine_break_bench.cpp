// A full break of segment drawings by the engine (selection, copies,
// grouping, sampling, neighbour search, intersection, splitting, append and
// erase), timed in the same run as CGAL's compute_subcurves on the same
// segments, repetitions interleaved; GEOS's GEOSNode and a bare uniform grid
// (the floor) are timed on the uniform set. The drawing is built outside the
// timed region, and after each break it must hold as many curves as CGAL
// gives subcurves. The ratios, the time per piece and the peak heap are
// printed at the end.
//
// Run: build/release/bench/engine/engine_break_bench
//      (--benchmark_filter=.../8 for one drawing; see random_segments.h)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../interleaved_run.h"
#include "drawing/model_space.h"
#include "engine/div_data.h"
#include "heap_meter.h"
#include "host/host.h"
#include "host/test_host.h"
#include "reference_libraries.h"
#include "shell/text_table.h"

namespace {

// The drawings, made once each (the 100,000 set takes a while).
const BenchDrawing& Drawing(int which)
{
    static std::map<int, BenchDrawing> made;
    auto it = made.find(which);
    if (it == made.end())
        it = made.emplace(which, MakeBenchDrawing(which)).first;
    return it->second;
}

// Pieces CGAL gives for each drawing, filled by the CGAL benchmark, checked
// by the engine's (whichever runs first, the other checks it).
std::map<int, std::size_t>& ReferencePieces()
{
    static std::map<int, std::size_t> pieces;
    return pieces;
}
std::map<int, std::size_t>& EnginePieces()
{
    static std::map<int, std::size_t> pieces;
    return pieces;
}

void CheckCounts(benchmark::State& state, int which)
{
    const auto ref = ReferencePieces().find(which);
    const auto eng = EnginePieces().find(which);
    if (ref != ReferencePieces().end() && eng != EnginePieces().end() && ref->second != eng->second)
        state.SkipWithError(("the drawing holds " + std::to_string(eng->second) + " curves, CGAL gives " +
                             std::to_string(ref->second) + " subcurves")
                                .c_str());
}

std::vector<AcDbObjectId> BuildDrawing(AcDbDatabase& db, const std::vector<Segment>& segments)
{
    std::vector<AcDbObjectId> ids;
    ids.reserve(segments.size());
    AcAxDocLock lock(&db);
    AcDbBlockTableRecord* ms = nullptr;
    acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
    for (const Segment& s : segments) {
        auto* line = new AcDbLine(AcGePoint3d(s.x0, s.y0, 0.0), AcGePoint3d(s.x1, s.y1, 0.0));
        AcDbObjectId id;
        ms->appendAcDbEntity(id, line);
        line->close();
        ids.push_back(id);
    }
    ms->close();
    return ids;
}

void BM_CgalSubcurves(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const BenchDrawing& drawing = Drawing(which);
    std::unique_ptr<CgalInput, void (*)(CgalInput*)> input(MakeCgalInput(drawing.segments), FreeCgalInput);
    std::size_t pieces = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = heap_meter::Current();
        heap_meter::ResetPeak();
        benchmark::DoNotOptimize(pieces = CgalSubcurves(*input, drawing.overlapping));
        peak = std::max(peak, heap_meter::Peak() - before);
    }
    ReferencePieces()[which] = pieces;
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    CheckCounts(state, which);
}

void BM_GeosNode(benchmark::State& state)
{
    const auto& segments = Drawing(static_cast<int>(state.range(0))).segments;
    std::size_t lines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lines = GeosNodedLines(segments));
    state.counters["pieces"] = static_cast<double>(lines);
}

void BM_BareGrid(benchmark::State& state)
{
    const auto& segments = Drawing(static_cast<int>(state.range(0))).segments;
    std::size_t pieces = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pieces = BareGridPieces(segments));
    state.counters["pieces"] = static_cast<double>(pieces);
}

void BM_EngineBreak(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const BenchDrawing& drawing = Drawing(which);
    TestHost::reset();
    CTextTable texts;
    std::size_t pieces = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        auto db = std::make_unique<AcDbDatabase>();
        TestHost::setWorkingDatabase(db.get());
        const std::vector<AcDbObjectId> ids = BuildDrawing(*db, drawing.segments);
        TestHost::pickObjects(ids);

        const std::size_t before = heap_meter::Current();
        heap_meter::ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        {
            CDivData data;
            data.SelectObjects();
            data.BreakAll();
        }
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        peak = std::max(peak, heap_meter::Peak() - before);

        pieces = ModelSpaceEntities(*db).size();
        TestHost::setWorkingDatabase(nullptr);
        db.reset();
    }
    EnginePieces()[which] = pieces;
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    CheckCounts(state, which);
    if (which == 0 && pieces != kExpectedPieces10k)
        state.SkipWithError(("the drawing holds " + std::to_string(pieces) + " curves, not 35114").c_str());
    if (!TestHost::messageBoxTexts().empty())
        state.SkipWithError("the break showed notices");
}

// Every timing is repeated and its median kept: the machine may be shared,
// and a median is steadier than a mean under passing load. The repetitions
// run interleaved in random order (see main), so that a slow spell of the
// machine falls on all of them alike.
constexpr int kRepetitions = 7;

void Register()
{
    for (int which = 0; which < BenchDrawingCount(); ++which) {
        // The long ones are repeated five times, the rest seven.
        const int repetitions = std::getenv("BENCH_QUICK") ? 1 : which == 1 || which >= 7 ? 5 : kRepetitions;
        benchmark::RegisterBenchmark("BM_CgalSubcurves", BM_CgalSubcurves)
            ->Arg(which)
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_EngineBreak", BM_EngineBreak)
            ->Arg(which)
            ->Iterations(1)
            ->UseManualTime()
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_GeosNode", BM_GeosNode)
        ->Arg(0)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareGrid", BM_BareGrid)
        ->Arg(0)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

// Prints as usual and keeps each benchmark's median time and counters for
// the table at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool kept = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                                : run.repetitions <= 1;
            if (run.error_occurred || !kept)
                continue;
            // Keyed by benchmark and drawing alone, whatever the run's options.
            const std::string arg = run.run_name.args.substr(0, run.run_name.args.find('/'));
            Figures& f = figures_[run.run_name.function_name + "/" + arg];
            f.milliseconds = run.GetAdjustedRealTime();
            for (const char* c : {"pieces", "peak_MB"}) {
                const auto it = run.counters.find(c);
                if (it != run.counters.end())
                    (std::string(c) == "pieces" ? f.pieces : f.peakMB) = it->second.value;
            }
        }
    }
    void PrintRatios() const
    {
        const Figures none;
        auto at = [&](const std::string& name) {
            const auto it = figures_.find(name);
            return it == figures_.end() ? none : it->second;
        };
        const Figures base = at("BM_EngineBreak/0");
        const double basePerPiece = base.pieces > 0 ? base.milliseconds / base.pieces : 0.0;
        std::printf("\n%-40s %10s %10s %8s %9s %10s %10s %10s\n", "drawing", "engine ms", "CGAL ms", "eng/CGAL",
                    "pieces", "per piece", "engine MB", "CGAL MB");
        for (int which = 0; which < BenchDrawingCount(); ++which) {
            const Figures e = at("BM_EngineBreak/" + std::to_string(which));
            const Figures c = at("BM_CgalSubcurves/" + std::to_string(which));
            if (!(e.milliseconds > 0) || !(c.milliseconds > 0))
                continue;
            const double perPiece = e.pieces > 0 ? e.milliseconds / e.pieces : 0.0;
            std::printf("%-40s %10.1f %10.1f %8.3f %9.0f %9.2fx %10.1f %10.1f\n", Drawing(which).name.c_str(),
                        e.milliseconds, c.milliseconds, e.milliseconds / c.milliseconds, e.pieces,
                        basePerPiece > 0 ? perPiece / basePerPiece : 0.0, e.peakMB, c.peakMB);
        }
        std::printf("(per piece: the engine's time per piece against the uniform 10000 set's, %.2f us)\n",
                    1000.0 * basePerPiece);
        const Figures g = at("BM_GeosNode/0");
        const Figures b = at("BM_BareGrid/0");
        if (g.milliseconds > 0 && base.milliseconds > 0)
            std::printf("uniform 10000: GEOSNode %.1f ms, engine/GEOS = %.3f\n", g.milliseconds,
                        base.milliseconds / g.milliseconds);
        if (b.milliseconds > 0 && base.milliseconds > 0)
            std::printf("uniform 10000: bare uniform grid %.2f ms (%.0f pieces), engine/floor = %.1f\n",
                        b.milliseconds, b.pieces, base.milliseconds / b.milliseconds);
    }

private:
    struct Figures {
        double milliseconds = 0.0;
        double pieces = 0.0;
        double peakMB = 0.0;
    };
    std::map<std::string, Figures> figures_;
};

} // namespace

int main(int argc, char** argv)
{
    Register();
    RatioReporter reporter;
    const int status = RunInterleaved(argc, argv, reporter);
    if (status == 0)
        reporter.PrintRatios();
    benchmark::Shutdown();
    return status;
}
