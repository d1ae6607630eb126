// Drawing objects: opening by id, the open modes, upgrade, erase and close,
// and the rule checks behind assertReadEnabled / assertWriteEnabled.
//
// An object is open for read by any number of openers, or for write by one;
// every opener gets the same pointer. The open state lives in the object and
// is changed only under its database's mutex, but for its writer's close; the
// checks that only read it (assertReadEnabled, isWriteEnabled, ...) read its
// one atomic word without the mutex, since they run on every property access.
#include "db/database_impl.h"
#include "db/host_state.h"
#include "db/stub_registry.h"
#include "host/test_host.h"

namespace {

constexpr int kClosed = AcDbObjectAccess::kClosed;
constexpr int kOpenForWrite = AcDbObjectAccess::kOpenForWrite;

void reportMissingLock(const AcDbObject& obj, const wchar_t* operation)
{
    TestHost::recordViolation(std::wstring(operation) + L" of " + hostdb::describe(obj) +
                              L" without a document lock");
}

} // namespace

HOST_RX_DEFINE_MEMBERS(AcDbObject, AcRxObject)

AcDbObject::AcDbObject() = default;

AcDbObject::~AcDbObject()
{
    // The database deletes its objects itself, after detaching them; an
    // object that still has a stub was deleted by someone else.
    if (stub_ == nullptr)
        return;
    TestHost::recordViolation(hostdb::describe(*this) + L" deleted while in a database");
    std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
    if (openState_.load() != kClosed)
        --hostdb::implOf(stub_).openObjects;
    stub_->object = nullptr;
}

AcDbObjectId AcDbObject::objectId() const { return AcDbObjectId(stub_); }

AcDbDatabase* AcDbObject::database() const { return stub_ ? stub_->database : nullptr; }

void AcDbObject::onAddedToDatabase(AcDbDatabase*) {}

Acad::ErrorStatus AcDbObject::assertWriteEnabled() const
{
    if (stub_ == nullptr || openState_.load() == kOpenForWrite)
        return Acad::eOk;
    TestHost::recordViolation(hostdb::describe(*this) + L" changed while not open for write");
    return Acad::eNotOpenForWrite;
}

void AcDbObject::assertReadEnabled() const
{
    if (stub_ == nullptr || openState_.load() != kClosed || hostdb::InternalRead::active())
        return;
    TestHost::recordViolation(hostdb::describe(*this) + L" read while closed");
}

Adesk::Boolean AcDbObject::isWriteEnabled() const
{
    return stub_ == nullptr || openState_.load() == kOpenForWrite;
}

Adesk::Boolean AcDbObject::isReadEnabled() const
{
    return stub_ == nullptr || openState_.load() != kClosed;
}

Adesk::Boolean AcDbObject::isErased() const
{
    if (stub_ == nullptr)
        return false;
    assertReadEnabled();
    std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
    return stub_->erased;
}

Acad::ErrorStatus AcDbObject::upgradeOpen()
{
    if (stub_ == nullptr)
        return Acad::eOk; // an object in no database is always writable
    if (!hostdb::implOf(stub_).docLockHeldByThisThread())
        reportMissingLock(*this, L"upgradeOpen");
    const Acad::ErrorStatus fault = hostdb::upgradeFault(stub_);
    if (fault != Acad::eOk)
        return fault;
    {
        std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
        const int state = openState_.load();
        if (state == kOpenForWrite)
            return Acad::eWasOpenedForWrite;
        if (state > 1)
            return Acad::eHadMultipleReaders;
        if (state == 1) {
            openState_ = kOpenForWrite;
            return Acad::eOk;
        }
    }
    TestHost::recordViolation(L"upgradeOpen of " + hostdb::describe(*this) + L" while closed");
    return Acad::eInvalidOpenState;
}

Acad::ErrorStatus AcDbObject::downgradeOpen()
{
    if (stub_ == nullptr)
        return Acad::eOk;
    std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
    if (openState_.load() != kOpenForWrite)
        return Acad::eWasNotOpenedForWrite;
    openState_ = 1;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::erase(Adesk::Boolean erasing)
{
    if (stub_ == nullptr)
        return Acad::eNotInDatabase;
    const Acad::ErrorStatus writable = assertWriteEnabled();
    if (writable != Acad::eOk)
        return writable;
    if (!hostdb::implOf(stub_).docLockHeldByThisThread())
        reportMissingLock(*this, erasing ? L"erase" : L"unerase");
    const Acad::ErrorStatus fault = hostdb::eraseFault(stub_);
    if (fault != Acad::eOk)
        return fault;
    std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
    if (erasing && stub_->erased)
        return Acad::eWasErased;
    stub_->erased = erasing;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::close()
{
    if (stub_ == nullptr) {
        delete this;
        return Acad::eOk;
    }
    {
        AcDbDatabase::Impl& impl = hostdb::implOf(stub_);
        // Open for write, the state is its one opener's: no other thread
        // changes it (an opener elsewhere finds it open for write or closed,
        // and fails or opens accordingly), so it is closed without the mutex.
        if (openState_.load() == kOpenForWrite) {
            openState_ = kClosed;
            --impl.openObjects;
            return Acad::eOk;
        }
        std::lock_guard<std::mutex> guard(impl.mutex);
        const int state = openState_.load();
        if (state > 0) {
            openState_ = state - 1;
            if (state == 1)
                --impl.openObjects;
            return Acad::eOk;
        }
    }
    TestHost::recordViolation(hostdb::describe(*this) + L" closed while not open");
    return Acad::eWasAlreadyClosed;
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased)
{
    obj = nullptr;
    const AcDbStub* stub = id;
    if (stub == nullptr)
        return Acad::eNullObjectId;
    if (!hostdb::isLiveStub(stub))
        return Acad::eUnknownHandle;
    const Acad::ErrorStatus fault = hostdb::openFault(stub);
    if (fault != Acad::eOk)
        return fault;

    AcDbDatabase::Impl& impl = hostdb::implOf(stub);
    std::lock_guard<std::mutex> guard(impl.mutex);
    AcDbObject* target = stub->object;
    if (target == nullptr)
        return Acad::eUnknownHandle;
    if (stub->erased && !openErased)
        return Acad::eWasErased;
    std::atomic<int>& openState = AcDbObjectAccess::openState(*target);
    const int state = openState.load();
    if (state == kOpenForWrite)
        return Acad::eWasOpenedForWrite;
    if (mode == AcDb::kForWrite) {
        if (state > 0)
            return Acad::eWasOpenedForRead;
        openState = kOpenForWrite;
    } else {
        openState = state + 1; // kForRead, and kForNotify as a read
    }
    if (state == kClosed)
        ++impl.openObjects;
    obj = target;
    return Acad::eOk;
}
