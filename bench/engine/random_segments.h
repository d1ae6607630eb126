// The benchmark's inputs: segments of length 20 with start points uniform in
// a rectangle and uniform random directions (std::mt19937_64, seed 12345
// unless told otherwise), and the drawings made of them that the engine is
// timed on. Shared by the engine's and the reference libraries' benchmarks so
// that all of them see the same segments.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct Segment {
    double x0, y0, x1, y1;
};

inline std::vector<Segment> RandomSegments(std::size_t n, double width = 1000.0, double height = 1000.0,
                                           std::uint64_t seed = 12345)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> coordX(0.0, width);
    std::uniform_real_distribution<double> coordY(0.0, height);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * 3.14159265358979323846);
    std::vector<Segment> segments(n);
    for (Segment& s : segments) {
        s.x0 = coordX(rng);
        s.y0 = coordY(rng);
        const double a = angle(rng);
        s.x1 = s.x0 + 20.0 * std::cos(a);
        s.y1 = s.y0 + 20.0 * std::sin(a);
    }
    return segments;
}

// Pieces expected from the uniform set of 10,000 (what CGAL's
// compute_subcurves gives).
constexpr std::size_t kExpectedPieces10k = 35114;

// One drawing of the benchmark, by its number (the benchmark's argument).
struct BenchDrawing {
    std::string name;
    std::vector<Segment> segments;
    // Overlapping segments are reported once per segment by the reference,
    // as the engine keeps each of them.
    bool overlapping = false;
};

// The drawings, numbered from 0: the ones whose shape once made the break's
// cost run away (strips, a stray line far away, a far origin, a dense
// square, identical lines), beside the uniform sets.
inline int BenchDrawingCount() { return 10; }

inline BenchDrawing MakeBenchDrawing(int which)
{
    const auto withLineAt = [](double at) {
        std::vector<Segment> s = RandomSegments(10000);
        s.push_back(Segment{at, at, at + 20.0, at});
        return s;
    };
    const auto identical = [](std::size_t n) { return std::vector<Segment>(n, Segment{0.0, 0.0, 20.0, 10.0}); };
    switch (which) {
    case 0:
        return {"uniform 10000 in 1000 x 1000", RandomSegments(10000)};
    case 1:
        return {"uniform 100000 in 1000 x 1000", RandomSegments(100000)};
    case 2:
        return {"10000 in a 100000 x 10 strip", RandomSegments(10000, 100000.0, 10.0)};
    case 3:
        return {"20000 in a 200000 x 10 strip", RandomSegments(20000, 200000.0, 10.0)};
    case 4:
        return {"uniform 10000 + one line at (1e6, 1e6)", withLineAt(1e6)};
    case 5:
        return {"uniform 10000 + one line at (1e8, 1e8)", withLineAt(1e8)};
    case 6: {
        std::vector<Segment> s = RandomSegments(10000);
        for (Segment& g : s)
            g = Segment{g.x0 + 1e7, g.y0 + 1e7, g.x1 + 1e7, g.y1 + 1e7};
        return {"uniform 10000 moved by (1e7, 1e7)", s};
    }
    case 7:
        return {"10000 in 100 x 100", RandomSegments(10000, 100.0, 100.0)};
    case 8:
        return {"2000 identical lines", identical(2000), true};
    default:
        return {"4000 identical lines", identical(4000), true};
    }
}
