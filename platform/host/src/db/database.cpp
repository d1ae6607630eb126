// The drawing database: stubs and handles, the symbol tables, the document
// lock's bookkeeping and the working database (host/db.h).
// Not here: opening and closing objects (object.cpp), the lock object
// itself (doc_lock.cpp).
#include <algorithm>
#include <atomic>
#include <cwctype>

#include "db/database_impl.h"
#include "db/host_state.h"
#include "db/stub_registry.h"
#include "host/db_symbols.h"
#include "host/test_host.h"

namespace hostdb {

namespace {
// Gives drawing objects their handles and stubs, indexes symbol table records by upper-cased name,
// and tracks the document lock and the working database. Adding a record checks the name under the
// mutex, lets addObject create the stub and notify the object, then takes the mutex again to index
// the new id. Methods ending in Locked expect the caller to hold the mutex already. Handles, the
// sorted stub list and nextHandle depend on each other, and newStubLocked is where they are kept
// in step.
thread_local int internalReads = 0;
// Starts at 1, so the serial 0 of an unused stub matches no database.
std::atomic<Adesk::UInt64> nextDatabaseSerial{1};
} // namespace

// A count rather than a flag, so with nested guards on one thread the reads stay internal until
// the outermost guard goes.
InternalRead::InternalRead() { ++internalReads; }
InternalRead::~InternalRead() { --internalReads; }
bool InternalRead::active() { return internalReads > 0; }

std::wstring upperCase(const std::wstring& text)
{
    std::wstring upper(text);
    // Converts character by character under the current C locale, so the length stays the same.
    // Keys made under different locales may not match.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c))); });
    return upper;
}

std::wstring describe(const AcDbObject& obj)
{
    const AcDbStub* stub = AcDbObjectAccess::stub(obj);
    std::wstring text = obj.isA()->name();
    // An object that is in no database has no stub and is described by its class name alone.
    if (stub != nullptr)
        text += L" " + stub->handle.toString();
    return text;
}

Table tableOf(const AcDbObject& obj)
{
    if (obj.isKindOf(AcDbLayerTableRecord::desc()))
        return Table::Layer;
    if (obj.isKindOf(AcDbLinetypeTableRecord::desc()))
        return Table::Linetype;
    if (obj.isKindOf(AcDbBlockTableRecord::desc()))
        return Table::Block;
    // addSymbolTableRecord refuses an object with no table, while renameRecord accepts it and does
    // nothing.
    return Table::None;
}

} // namespace hostdb

// --- Impl ------------------------------------------------------------------------

AcDbDatabase::Impl::Impl(AcDbDatabase* owner) : self(owner), serial(hostdb::nextDatabaseSerial++) {}

AcDbDatabase::Impl::~Impl()
{
    // Ids of this database stop being valid before anything is freed.
    for (const auto& block : stubBlocks)
        hostdb::unregisterStubBlock(block.get());
    for (AcDbStub* stub : byHandle) {
        AcDbObject* obj = stub->object;
        if (obj == nullptr)
            continue;
        // Both links are cut before the delete, so the object's destructor no longer sees a stub
        // and the stub no longer leads to a half-destroyed object.
        AcDbObjectAccess::detach(*obj);
        stub->object = nullptr;
        delete obj;
    }
}

namespace {
// The first of the stubs (in handle order) whose handle is not below `handle`.
std::vector<AcDbStub*>::const_iterator firstNotBelow(const std::vector<AcDbStub*>& stubs, Adesk::UInt64 handle)
{
    // The binary search relies on ascending handles. With stubs 5, 8 and 12, handle 8 finds the
    // stub 8, 9 finds 12, and 13 finds the end.
    return std::lower_bound(stubs.begin(), stubs.end(), handle,
                            [](const AcDbStub* s, Adesk::UInt64 h) { return s->handle.value() < h; });
}
} // namespace

// Does not check whether the handle is already in use. The caller must know it is free, either by
// a failed findStubLocked or by taking nextHandle.
AcDbStub* AcDbDatabase::Impl::newStubLocked(Adesk::UInt64 handle)
{
    // The count starts at kStubBlock, so the first call allocates a block too. Stubs live in fixed
    // arrays because ids hold their addresses: growing stubBlocks moves the pointers to the
    // arrays, not the stubs.
    if (usedInLastBlock == kStubBlock) {
        stubBlocks.emplace_back(new AcDbStub[kStubBlock]);
        hostdb::registerStubBlock(stubBlocks.back().get(), kStubBlock);
        usedInLastBlock = 0;
    }
    AcDbStub* stub = &stubBlocks.back()[usedInLastBlock++];
    stub->database = self;
    stub->serial = serial;
    stub->handle = AcDbHandle(handle);
    if (byHandle.empty() || byHandle.back()->handle.value() < handle)
        byHandle.push_back(stub);
    else
        byHandle.insert(firstNotBelow(byHandle, handle), stub);
    // Keeps nextHandle above every handle in use, so addObject can take it unchecked. If
    // nextHandle is 7, reserving 40 moves it to 41, while reserving 5 leaves it at 7.
    if (handle >= nextHandle)
        nextHandle = handle + 1;
    return stub;
}

AcDbStub* AcDbDatabase::Impl::findStubLocked(Adesk::UInt64 handle) const
{
    const auto it = firstNotBelow(byHandle, handle);
    // The search returns the next higher stub when the handle is missing, so the value has to be
    // compared as well.
    return it != byHandle.end() && (*it)->handle.value() == handle ? *it : nullptr;
}

AcDbObjectId AcDbDatabase::Impl::addObject(AcDbObject* obj, AcDbObjectId owner, bool openForWrite)
{
    AcDbStub* stub = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex);
        stub = newStubLocked(nextHandle);
        stub->object = obj;
        AcDbObjectAccess::attach(*obj, stub, owner, openForWrite);
        if (openForWrite)
            ++openObjects;
    }
    // Runs after the guard's scope has ended. The mutex is not recursive, so an object that used
    // the database from this callback would otherwise deadlock.
    AcDbObjectAccess::added(*obj, self);
    return AcDbObjectId(stub);
}

AcDbObject* AcDbDatabase::Impl::objectOf(const AcDbStub* stub) const { return stub->object.load(); }

AcDbDatabase::Impl::SymbolTable& AcDbDatabase::Impl::table(hostdb::Table t)
{
    switch (t) {
    case hostdb::Table::Layer:
        return layers;
    case hostdb::Table::Linetype:
        return linetypes;
    // Table::None also ends up here, so callers must rule it out first, as renameRecord and
    // addSymbolTableRecord do.
    default:
        return blocks;
    }
}

Acad::ErrorStatus AcDbDatabase::Impl::renameRecord(hostdb::Table t, const std::wstring& oldName,
                                                   const std::wstring& newName, AcDbObjectId id)
{
    if (t == hostdb::Table::None)
        return Acad::eOk;
    std::lock_guard<std::mutex> guard(mutex);
    SymbolTable& st = table(t);
    const std::wstring key = hostdb::upperCase(newName);
    auto taken = st.byName.find(key);
    // A name already held by the same record is no conflict, so a change of case such as "walls"
    // to "Walls" succeeds.
    if (taken != st.byName.end() && taken->second != id)
        return Acad::eDuplicateKey;
    // Erase before inserting: when both names give the same key, the reverse order would remove
    // the new entry.
    st.byName.erase(hostdb::upperCase(oldName));
    st.byName[key] = id;
    return Acad::eOk;
}

void AcDbDatabase::Impl::acquireDocLock()
{
    docLock.lock();
    // Only the outermost acquire records the owner. Nested ones just raise the depth, and each
    // needs its own release.
    if (docLockDepth++ == 0)
        docLockOwner = std::this_thread::get_id();
}

void AcDbDatabase::Impl::releaseDocLock()
{
    // Only a holder releases: every AcAxDocLock that took the lock once.
    if (docLockOwner.load() != std::this_thread::get_id())
        return;
    // The owner is cleared before the unlock. Afterwards another thread could already have entered
    // its own id, and this store would wipe it out.
    if (--docLockDepth == 0)
        docLockOwner = std::thread::id();
    docLock.unlock();
}

bool AcDbDatabase::Impl::docLockHeldByThisThread() const
{
    return docLockOwner.load() == std::this_thread::get_id();
}

// --- AcDbDatabase --------------------------------------------------------------------

namespace {

// Adds a record made by the database itself and closes it again.
template <typename Record>
AcDbObjectId addStandardRecord(AcDbDatabase& db, const ACHAR* name)
{
    auto* record = new Record();
    record->setName(name);
    AcDbObjectId id;
    if (db.addSymbolTableRecord(id, record) != Acad::eOk) {
        // The database has not taken the record when adding fails, so it is freed here. After
        // success the database deletes it.
        delete record;
        return AcDbObjectId();
    }
    record->close();
    return id;
}

} // namespace

AcDbDatabase::AcDbDatabase() : impl_(new Impl(this))
{
    // Each record takes the next handle, so the order of these calls decides the handles, starting
    // with 1 for model space. Reordering them would change the handles of a new drawing.
    impl_->modelSpace = addStandardRecord<AcDbBlockTableRecord>(*this, L"*Model_Space");
    impl_->paperSpace = addStandardRecord<AcDbBlockTableRecord>(*this, L"*Paper_Space");
    impl_->layerZero = addStandardRecord<AcDbLayerTableRecord>(*this, L"0");
    impl_->byLayer = addStandardRecord<AcDbLinetypeTableRecord>(*this, L"ByLayer");
    impl_->byBlock = addStandardRecord<AcDbLinetypeTableRecord>(*this, L"ByBlock");
    impl_->continuous = addStandardRecord<AcDbLinetypeTableRecord>(*this, L"Continuous");
}

AcDbDatabase::~AcDbDatabase()
{
    // Keeps the host services from holding a pointer to a destroyed database.
    if (acdbHostApplicationServices()->workingDatabase() == this)
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

AcDbObjectId AcDbDatabase::modelSpaceId() const { return impl_->modelSpace; }
AcDbObjectId AcDbDatabase::paperSpaceId() const { return impl_->paperSpace; }
AcDbObjectId AcDbDatabase::layerZero() const { return impl_->layerZero; }
AcDbObjectId AcDbDatabase::byLayerLinetype() const { return impl_->byLayer; }
AcDbObjectId AcDbDatabase::byBlockLinetype() const { return impl_->byBlock; }
AcDbObjectId AcDbDatabase::continuousLinetype() const { return impl_->continuous; }

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                                Adesk::UInt32 reserved)
{
    id = AcDbObjectId();
    if (handle.isNull())
        return Acad::eInvalidInput;
    std::lock_guard<std::mutex> guard(impl_->mutex);
    if (AcDbStub* stub = impl_->findStubLocked(handle.value())) {
        id = AcDbObjectId(stub);
        return Acad::eOk;
    }
    if (!createIfNotFound)
        return Acad::eUnknownHandle;
    // Reserves the handle with a stub that has no object yet, so the id is not null although
    // objectOf returns null for it.
    id = AcDbObjectId(impl_->newStubLocked(handle.value()));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addSymbolTableRecord(AcDbObjectId& id, AcDbSymbolTableRecord* record)
{
    id = AcDbObjectId();
    if (record == nullptr)
        return Acad::eNullObjectPointer;
    if (record->database() != nullptr)
        return Acad::eAlreadyInDb;
    const hostdb::Table t = hostdb::tableOf(*record);
    if (t == hostdb::Table::None)
        return Acad::eWrongObjectType;
    const std::wstring key = hostdb::upperCase(record->name());
    if (key.empty())
        return Acad::eInvalidInput;
    {
        // The scope releases the mutex before addObject, which locks it again itself.
        std::lock_guard<std::mutex> guard(impl_->mutex);
        if (impl_->table(t).byName.count(key) != 0)
            return Acad::eDuplicateKey;
    }
    // The record has no owner id and stays open for write, so after success the caller must close
    // it, as addStandardRecord does.
    id = impl_->addObject(record, AcDbObjectId(), /*openForWrite=*/true);
    std::lock_guard<std::mutex> guard(impl_->mutex);
    Impl::SymbolTable& st = impl_->table(t);
    st.ids.push_back(id);
    st.byName[key] = id;
    return Acad::eOk;
}

namespace {
AcDbObjectId findIn(const AcDbDatabase::Impl& impl, const AcDbDatabase::Impl::SymbolTable& st, const ACHAR* name)
{
    if (name == nullptr)
        return AcDbObjectId();
    // The caller passes the table by reference without the lock, and its contents are read only
    // from here on.
    std::lock_guard<std::mutex> guard(impl.mutex);
    auto it = st.byName.find(hostdb::upperCase(name));
    return it == st.byName.end() ? AcDbObjectId() : it->second;
}
} // namespace

AcDbObjectId AcDbDatabase::findLayer(const ACHAR* name) const { return findIn(*impl_, impl_->layers, name); }
AcDbObjectId AcDbDatabase::findLinetype(const ACHAR* name) const { return findIn(*impl_, impl_->linetypes, name); }
AcDbObjectId AcDbDatabase::findBlock(const ACHAR* name) const { return findIn(*impl_, impl_->blocks, name); }

std::vector<AcDbObjectId> AcDbDatabase::layerIds() const
{
    std::lock_guard<std::mutex> guard(impl_->mutex);
    // The copy is made while the mutex is held, so the caller can walk the list while other
    // threads add layers.
    return impl_->layers.ids;
}

std::vector<AcDbObjectId> AcDbDatabase::linetypeIds() const
{
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->linetypes.ids;
}

std::vector<AcDbObjectId> AcDbDatabase::blockIds() const
{
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->blocks.ids;
}

Adesk::UInt64 AcDbDatabase::nextHandle() const
{
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->nextHandle;
}

Acad::ErrorStatus AcDbDatabase::setNextHandle(Adesk::UInt64 handle)
{
    std::lock_guard<std::mutex> guard(impl_->mutex);
    // The counter only moves up, because a lower value could hand out a handle that is already in
    // use. Setting the current value again is accepted.
    if (handle < impl_->nextHandle)
        return Acad::eInvalidInput;
    impl_->nextHandle = handle;
    return Acad::eOk;
}

int AcDbDatabase::openObjectCount() const
{
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->openObjects;
}

// --- Working database ---------------------------------------------------------------

AcDbDatabase* AcDbHostApplicationServices::workingDatabase() const { return working_; }
void AcDbHostApplicationServices::setWorkingDatabase(AcDbDatabase* db) { working_ = db; }

AcDbHostApplicationServices* acdbHostApplicationServices()
{
    static AcDbHostApplicationServices services;
    return &services;
}
