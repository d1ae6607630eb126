// The address ranges of the stub blocks of every live database (see
// stub_registry.h). A pointer is looked up by comparing addresses only.
//
// Every id that is opened or tested is looked up here, so each thread keeps
// the few blocks it found last; they stay good for as long as the registry's
// generation (raised by every change) is the one they were found in, and a
// lookup in them takes no lock.
#include "db/stub_registry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "db/database_impl.h"

namespace hostdb {
namespace {

struct Registry {
    std::mutex mutex;
    // First stub's address -> one past the last stub's address.
    std::map<std::uintptr_t, std::uintptr_t> blocks;
    // Raised under the mutex by every change of blocks.
    std::atomic<std::uint64_t> generation{0};
};

// The blocks in which this thread last found live stubs, all live in
// generation `generation` of the registry.
struct RecentBlocks {
    static constexpr std::size_t kSize = 4;
    std::uint64_t generation = ~std::uint64_t(0);
    std::array<std::pair<std::uintptr_t, std::uintptr_t>, kSize> blocks{};
    std::size_t count = 0;
    std::size_t next = 0;

    bool contains(std::uintptr_t at) const
    {
        for (std::size_t i = 0; i < count; ++i)
            if (at >= blocks[i].first && at < blocks[i].second)
                return true;
        return false;
    }
    void remember(std::uint64_t current, std::uintptr_t first, std::uintptr_t end)
    {
        if (generation != current) {
            generation = current;
            count = next = 0;
        }
        blocks[next] = {first, end};
        next = (next + 1) % kSize;
        count = count < kSize ? count + 1 : kSize;
    }
};

thread_local RecentBlocks recent;

// Never destroyed: a database that is itself a static may unregister its
// blocks while the program ends.
Registry& registry()
{
    static Registry* r = new Registry();
    return *r;
}

std::uintptr_t address(const AcDbStub* stub) { return reinterpret_cast<std::uintptr_t>(stub); }

} // namespace

void registerStubBlock(const AcDbStub* first, std::size_t count)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.blocks[address(first)] = address(first + count);
    ++r.generation;
}

void unregisterStubBlock(const AcDbStub* first)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.blocks.erase(address(first));
    // Before the database frees the block: no thread trusts it from now on.
    ++r.generation;
}

bool isLiveStub(const AcDbStub* stub)
{
    if (stub == nullptr)
        return false;
    const std::uintptr_t at = address(stub);
    Registry& r = registry();
    if (recent.generation == r.generation.load(std::memory_order_acquire) && recent.contains(at))
        return true;
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.blocks.upper_bound(at);
    if (it == r.blocks.begin())
        return false;
    --it;
    if (at < it->first || at >= it->second)
        return false;
    recent.remember(r.generation.load(std::memory_order_relaxed), it->first, it->second);
    return true;
}

} // namespace hostdb
