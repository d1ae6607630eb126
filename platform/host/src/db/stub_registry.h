// Which object-id stubs belong to a live database.
//
// A database allocates its stubs in fixed blocks and registers each block's
// address range here; a destroyed database unregisters them before freeing.
// Asking whether a stub pointer is live therefore never reads the stub, so an
// id that outlived its database can be tested safely (AcDbObjectId::isValid).
// Not here: anything about the objects the stubs name.
#pragma once

#include <cstddef>

struct AcDbStub;

namespace hostdb {

void registerStubBlock(const AcDbStub* first, std::size_t count);
void unregisterStubBlock(const AcDbStub* first);
// True when the stub lies in a block of a live database. Thread-safe.
bool isLiveStub(const AcDbStub* stub);

} // namespace hostdb
