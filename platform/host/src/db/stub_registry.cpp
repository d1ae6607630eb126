// The address ranges of the stub blocks of every live database (see
// stub_registry.h). A pointer is looked up by comparing addresses only.
#include "db/stub_registry.h"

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
};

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
}

void unregisterStubBlock(const AcDbStub* first)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.blocks.erase(address(first));
}

bool isLiveStub(const AcDbStub* stub)
{
    if (stub == nullptr)
        return false;
    const std::uintptr_t at = address(stub);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.blocks.upper_bound(at);
    if (it == r.blocks.begin())
        return false;
    --it;
    return at >= it->first && at < it->second;
}

} // namespace hostdb
