// Handles and object ids: validity, order and equality (host/db.h).
#include <sstream>

#include "db/database_impl.h"
#include "db/stub_registry.h"

std::wstring AcDbHandle::toString() const
{
    std::wostringstream text;
    text << std::hex << std::uppercase << value_;
    return text.str();
}

const AcDbObjectId AcDbObjectId::kNull;

bool AcDbObjectId::isValid() const { return hostdb::isLiveStub(stub_); }

bool AcDbObjectId::isErased() const
{
    if (!isValid())
        return false;
    std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
    return stub_->erased;
}

AcDbDatabase* AcDbObjectId::database() const { return isValid() ? stub_->database : nullptr; }

AcDbHandle AcDbObjectId::handle() const { return isValid() ? stub_->handle : AcDbHandle(); }

// Reads only the stubs' fixed fields, so it needs no lock; both stubs must
// still exist (an id of a destroyed database must not be ordered).
bool AcDbObjectId::operator<(const AcDbObjectId& id) const
{
    if (stub_ == id.stub_)
        return false;
    if (stub_ == nullptr)
        return true;
    if (id.stub_ == nullptr)
        return false;
    if (stub_->serial != id.stub_->serial)
        return stub_->serial < id.stub_->serial;
    if (stub_->handle != id.stub_->handle)
        return stub_->handle.value() < id.stub_->handle.value();
    return std::less<const AcDbStub*>()(stub_, id.stub_);
}

bool c5ObjIdIsLessThan(const AcDbObjectId& a, const AcDbObjectId& b) { return a < b; }
bool c5ObjIdIsEqualTo(const AcDbObjectId& a, const AcDbObjectId& b) { return a == b; }
