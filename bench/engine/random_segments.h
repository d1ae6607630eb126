// The benchmark's input: n segments of length 20 with start points uniform in
// a 1000 x 1000 square and uniform random directions (std::mt19937_64, seed
// 12345 unless told otherwise). Shared by the engine's and the reference
// libraries' benchmarks so that all of them see the same segments.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

struct Segment {
    double x0, y0, x1, y1;
};

inline std::vector<Segment> RandomSegments(std::size_t n, double square = 1000.0, std::uint64_t seed = 12345)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> coord(0.0, square);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * 3.14159265358979323846);
    std::vector<Segment> segments(n);
    for (Segment& s : segments) {
        s.x0 = coord(rng);
        s.y0 = coord(rng);
        const double a = angle(rng);
        s.x1 = s.x0 + 20.0 * std::cos(a);
        s.y1 = s.y0 + 20.0 * std::sin(a);
    }
    return segments;
}

// Pieces expected from each set size (what CGAL's compute_subcurves gives).
constexpr std::size_t kExpectedPieces10k = 35114;
