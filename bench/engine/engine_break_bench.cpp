// A full break of random segments by the engine (selection, copies,
// grouping, sampling, grid, intersection, splitting, append and erase),
// timed in the same run as CGAL's compute_subcurves and GEOS's GEOSNode on the
// same segments; the ratios are printed at the end. The drawing is built
// outside the timed region, and after each break it must hold as many curves
// as CGAL gives subcurves.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../interleaved_run.h"
#include "drawing/model_space.h"
#include "engine/div_data.h"
#include "host/host.h"
#include "host/test_host.h"
#include "reference_libraries.h"
#include "shell/text_table.h"

namespace {

// Pieces CGAL gives for each size, filled by the CGAL benchmark, checked by
// the engine's (which runs after it).
std::map<std::int64_t, std::size_t>& ReferencePieces()
{
    static std::map<std::int64_t, std::size_t> pieces;
    return pieces;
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
    const auto segments = RandomSegments(static_cast<std::size_t>(state.range(0)));
    std::unique_ptr<CgalInput, void (*)(CgalInput*)> input(MakeCgalInput(segments), FreeCgalInput);
    std::size_t pieces = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pieces = CgalSubcurves(*input));
    ReferencePieces()[state.range(0)] = pieces;
    state.counters["pieces"] = static_cast<double>(pieces);
}

void BM_GeosNode(benchmark::State& state)
{
    const auto segments = RandomSegments(static_cast<std::size_t>(state.range(0)));
    std::size_t lines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lines = GeosNodedLines(segments));
    state.counters["pieces"] = static_cast<double>(lines);
}

void BM_EngineBreak(benchmark::State& state)
{
    const auto segments = RandomSegments(static_cast<std::size_t>(state.range(0)));
    TestHost::reset();
    CTextTable texts;
    std::size_t pieces = 0;
    for (auto _ : state) {
        auto db = std::make_unique<AcDbDatabase>();
        TestHost::setWorkingDatabase(db.get());
        const std::vector<AcDbObjectId> ids = BuildDrawing(*db, segments);
        TestHost::pickObjects(ids);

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
    state.counters["pieces"] = static_cast<double>(pieces);
    const auto ref = ReferencePieces().find(state.range(0));
    if (ref != ReferencePieces().end() && ref->second != pieces)
        state.SkipWithError(("the drawing holds " + std::to_string(pieces) + " curves, CGAL gives " +
                             std::to_string(ref->second) + " subcurves")
                                .c_str());
    if (state.range(0) == 10000 && pieces != kExpectedPieces10k)
        state.SkipWithError(("the drawing holds " + std::to_string(pieces) + " curves, not 35114").c_str());
    if (!TestHost::messageBoxTexts().empty())
        state.SkipWithError("the break showed notices");
}

// At 10,000 segments each is repeated and its median kept: the machine may be
// shared, and a median is steadier than a mean under passing load. The
// repetitions of the three run interleaved in random order (see main), so
// that a slow spell of the machine falls on all of them alike; the engine
// checks its count against CGAL's once CGAL has run.
constexpr int kRepetitions = 7;
BENCHMARK(BM_CgalSubcurves)->Arg(10000)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosNode)->Arg(10000)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBreak)
    ->Arg(10000)
    ->UseManualTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalSubcurves)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBreak)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's time per iteration for the
// ratios: the median of a repeated one, the only run of the others.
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
            // Keyed by benchmark and size alone, whatever the run's options.
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            milliseconds_[name] = run.GetAdjustedRealTime();
            const auto pieces = run.counters.find("pieces");
            if (pieces != run.counters.end())
                pieces_[name] = pieces->second.value;
        }
    }
    void PrintRatios() const
    {
        auto at = [](const std::map<std::string, double>& values, const std::string& name) {
            const auto it = values.find(name);
            return it == values.end() ? 0.0 : it->second;
        };
        for (const std::string n : {"10000", "100000"}) {
            const double e = at(milliseconds_, "BM_EngineBreak/" + n);
            const double c = at(milliseconds_, "BM_CgalSubcurves/" + n);
            const double g = at(milliseconds_, "BM_GeosNode/" + n);
            if (e > 0 && c > 0)
                std::printf("%s segments: engine %.1f ms, CGAL compute_subcurves %.1f ms: engine/CGAL = %.3f\n",
                            n.c_str(), e, c, e / c);
            if (e > 0 && g > 0)
                std::printf("%s segments: GEOSNode %.1f ms: engine/GEOS = %.3f\n", n.c_str(), g, e / g);
        }
        // In the same square, ten times the segments meet about a hundred
        // times as often: the work follows the pieces made, so the growth
        // is shown per piece as well as per segment.
        const double e10 = at(milliseconds_, "BM_EngineBreak/10000");
        const double e100 = at(milliseconds_, "BM_EngineBreak/100000");
        const double p10 = at(pieces_, "BM_EngineBreak/10000");
        const double p100 = at(pieces_, "BM_EngineBreak/100000");
        if (e10 > 0 && e100 > 0 && p10 > 0 && p100 > 0)
            std::printf("engine at 100000 / at 10000 segments: time x%.1f for pieces x%.1f; %.2f us per piece "
                        "at 10000, %.2f us at 100000\n",
                        e100 / e10, p100 / p10, 1000.0 * e10 / p10, 1000.0 * e100 / p100);
    }

private:
    std::map<std::string, double> milliseconds_;
    std::map<std::string, double> pieces_;
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    const int status = RunInterleaved(argc, argv, reporter);
    if (status == 0)
        reporter.PrintRatios();
    benchmark::Shutdown();
    return status;
}
