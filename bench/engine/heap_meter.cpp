// The heap meter: the global operator new and delete of the benchmark
// program, counting each block by its usable size. See heap_meter.h.
#include "heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> current{0};
std::atomic<std::size_t> peak{0};

void* Take(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = current.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t high = peak.load();
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
    return p;
}

void Give(void* p) noexcept
{
    if (!p)
        return;
    current.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
} // namespace

namespace heap_meter {
void ResetPeak() { peak.store(current.load()); }
std::size_t Current() { return current.load(); }
std::size_t Peak() { return peak.load(); }
} // namespace heap_meter

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
