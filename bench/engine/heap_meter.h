// The benchmark's heap meter: the bytes held through operator new, now and
// at their highest since the last reset. Counts what the engine, the test
// host and CGAL's containers allocate; memory that a library takes with
// malloc directly (GMP's numbers) is not seen.
#pragma once

#include <cstddef>

namespace heap_meter {
// Makes the peak the current figure.
void ResetPeak();
std::size_t Current();
std::size_t Peak();
} // namespace heap_meter
