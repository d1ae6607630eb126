// Drawing objects: opening by id, the open modes, upgrade, erase and close,
// and the rule checks behind assertReadEnabled / assertWriteEnabled.
//
// An object is open for read by any number of openers, or for write by one;
// every opener gets the same pointer. The open state lives in the object and
// is changed only under its database's mutex.
#include "db/database_impl.h"
#include "db/host_state.h"
#include "db/stub_registry.h"
#include "host/test_host.h"

namespace {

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
    if (readers_ > 0 || writer_)
        --hostdb::implOf(stub_).openObjects;
    stub_->object = nullptr;
}

AcDbObjectId AcDbObject::objectId() const { return AcDbObjectId(stub_); }

AcDbDatabase* AcDbObject::database() const { return stub_ ? stub_->database : nullptr; }

void AcDbObject::onAddedToDatabase(AcDbDatabase*) {}

Acad::ErrorStatus AcDbObject::assertWriteEnabled() const
{
    if (stub_ == nullptr)
        return Acad::eOk;
    {
        std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
        if (writer_)
            return Acad::eOk;
    }
    TestHost::recordViolation(hostdb::describe(*this) + L" changed while not open for write");
    return Acad::eNotOpenForWrite;
}

void AcDbObject::assertReadEnabled() const
{
    if (stub_ == nullptr || hostdb::InternalRead::active())
        return;
    {
        std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
        if (readers_ > 0 || writer_)
            return;
    }
    TestHost::recordViolation(hostdb::describe(*this) + L" read while closed");
}

Adesk::Boolean AcDbObject::isWriteEnabled() const
{
    if (stub_ == nullptr)
        return true;
    std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
    return writer_;
}

Adesk::Boolean AcDbObject::isReadEnabled() const
{
    if (stub_ == nullptr)
        return true;
    std::lock_guard<std::mutex> guard(hostdb::implOf(stub_).mutex);
    return readers_ > 0 || writer_;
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
        if (writer_)
            return Acad::eWasOpenedForWrite;
        if (readers_ > 1)
            return Acad::eHadMultipleReaders;
        if (readers_ == 1) {
            readers_ = 0;
            writer_ = true;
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
    if (!writer_)
        return Acad::eWasNotOpenedForWrite;
    writer_ = false;
    readers_ = 1;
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
        std::lock_guard<std::mutex> guard(impl.mutex);
        if (writer_) {
            writer_ = false;
            --impl.openObjects;
            return Acad::eOk;
        }
        if (readers_ > 0) {
            if (--readers_ == 0)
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
    int& readers = AcDbObjectAccess::readers(*target);
    bool& writer = AcDbObjectAccess::writer(*target);
    if (writer)
        return Acad::eWasOpenedForWrite;
    const bool wasOpen = readers > 0;
    if (mode == AcDb::kForWrite) {
        if (readers > 0)
            return Acad::eWasOpenedForRead;
        writer = true;
    } else {
        ++readers; // kForRead, and kForNotify as a read
    }
    if (!wasOpen)
        ++impl.openObjects;
    obj = target;
    return Acad::eOk;
}
