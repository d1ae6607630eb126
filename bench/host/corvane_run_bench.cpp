// The main job at scale: corvane-run on drawings of random segments (those
// of the engine's benchmark, bench/engine/random_segments.h), each run a
// process of its own so that its whole-process peak memory can be read.
//
// For each size, runs alternate between "corvane-run IN" (load and break)
// and "corvane-run --out OUT IN" (load, break and save), so that both see
// the same machine state. Of each run: the wall time, the break's own time
// from the program's summary line, and the peak resident memory
// (getrusage of the child). The load is the first run's wall time less its
// break (so it holds the process's start and end too: freeing millions of
// pieces), the save the second's wall time less the first's; medians of the
// repetitions are printed.
//
//   corvane_run_bench [--program PATH] [--sizes 10000,100000] [--repetitions 3] [--dir DIR]
//
// PATH defaults to the corvane-run of this build, so the same benchmark can
// time an older program beside it. Not a test: it prints figures and judges
// nothing. Files are written to DIR (default: the temporary folder) and
// removed at the end.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../engine/random_segments.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    double wall = 0.0;      // seconds
    double breakTime = 0.0; // seconds, from the summary line
    double peakMb = 0.0;    // peak resident memory, MiB
    bool ok = false;
};

// Writes the segments as a drawing file (lines in model space).
void WriteDrawing(const fs::path& path, std::size_t count)
{
    std::ofstream out(path);
    out.precision(17);
    out << "{\"format\": \"corvane-drawing\", \"version\": 1, \"blocks\": [{\"name\": \"*Model_Space\", \"entities\": [\n";
    const std::vector<Segment> segments = RandomSegments(count);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        out << (i ? ",\n" : "") << "{\"type\": \"line\", \"start\": [" << s.x0 << ", " << s.y0 << "], \"end\": ["
            << s.x1 << ", " << s.y1 << "]}";
    }
    out << "\n]}]}\n";
}

// Runs the program with its output in a file; the break time is read from
// the line "curves selected: ..., time: X s".
Run RunProgram(const std::vector<std::string>& args, const fs::path& log)
{
    Run run;
    std::fflush(stdout);
    std::cout.flush();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::FILE* out = std::freopen(log.c_str(), "w", stdout);
        if (!out)
            _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find(", time: ");
        if (line.rfind("curves selected: ", 0) == 0 && at != std::string::npos)
            run.breakTime = std::atof(line.c_str() + at + 8);
    }
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::vector<std::size_t> ParseSizes(const std::string& text)
{
    std::vector<std::size_t> sizes;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        sizes.push_back(std::stoul(item));
    return sizes;
}

} // namespace

int main(int argc, char** argv)
{
    std::string program = CORVANE_RUN_PROGRAM;
    std::vector<std::size_t> sizes = {10000, 100000};
    int repetitions = 3;
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--program")
            program = argv[i + 1];
        else if (option == "--sizes")
            sizes = ParseSizes(argv[i + 1]);
        else if (option == "--repetitions")
            repetitions = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--dir")
            dir = argv[i + 1];
    }
    std::cout << "program: " << program << "\n";
    std::printf("%9s %9s %9s %9s %12s %12s %8s %10s\n", "segments", "load s", "break s", "save s", "peak MiB",
                "peak --out", "ratio", "out MiB");
    const fs::path base = dir / ("corvane-run-bench-" + std::to_string(getpid()));
    for (const std::size_t n : sizes) {
        const fs::path input = base.string() + "-in.json";
        const fs::path output = base.string() + "-out.json";
        const fs::path log = base.string() + ".log";
        WriteDrawing(input, n);
        std::vector<double> load, breaking, save, peak, peakOut;
        double outMb = 0.0;
        for (int r = 0; r < repetitions; ++r) {
            const Run plain = RunProgram({program, input.string()}, log);
            const Run saving = RunProgram({program, "--out", output.string(), input.string()}, log);
            if (!plain.ok || !saving.ok) {
                std::cerr << "corvane-run failed on " << n << " segments\n";
                return 1;
            }
            load.push_back(plain.wall - plain.breakTime);
            breaking.push_back(plain.breakTime);
            save.push_back(saving.wall - plain.wall);
            peak.push_back(plain.peakMb);
            peakOut.push_back(saving.peakMb);
            outMb = static_cast<double>(fs::file_size(output)) / (1024.0 * 1024.0);
            fs::remove(output);
        }
        std::printf("%9zu %9.2f %9.2f %9.2f %12.0f %12.0f %8.2f %10.0f\n", n, Median(load), Median(breaking),
                    Median(save), Median(peak), Median(peakOut), Median(peakOut) / Median(peak), outMb);
        std::fflush(stdout);
        fs::remove(input);
        fs::remove(log);
    }
    return 0;
}
