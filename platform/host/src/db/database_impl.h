// The drawing database's bookkeeping, private to the test host: the stubs
// behind object ids, the objects by handle, the symbol tables' name indexes,
// the open counts and the document lock.
//
// Locking: Impl::mutex guards the stubs, the tables and every object's open
// state (readers and writer), but for closing an object open for write, which
// only its one opener can change. It is never held while calling back into an
// object's virtual functions or into the test host's state, so neither can
// deadlock against it. The document lock has a mutex of its own.
// Not here: the objects' own data (each class keeps its fields).
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/db.h"

// What an object id refers to. A stub lives as long as its database; its
// handle and database serial never change, so ids compare without a lock.
struct AcDbStub {
    AcDbDatabase* database = nullptr;
    Adesk::UInt64 serial = 0; // the database's serial number
    AcDbHandle handle;
    // Owned by the database; null for a reserved handle. Set under the
    // database's mutex, read without it (objectOf).
    std::atomic<AcDbObject*> object{nullptr};
    bool erased = false;          // guarded by the database's mutex
};

// The test host's own access to an object's private bookkeeping.
class AcDbObjectAccess {
public:
    // openState values besides a count of readers.
    static constexpr int kClosed = 0;
    static constexpr int kOpenForWrite = -1;

    static AcDbStub* stub(const AcDbObject& obj) { return obj.stub_; }
    static void attach(AcDbObject& obj, AcDbStub* stub, AcDbObjectId owner, bool openForWrite)
    {
        obj.stub_ = stub;
        obj.ownerId_ = owner;
        obj.openState_ = openForWrite ? kOpenForWrite : kClosed;
    }
    static void detach(AcDbObject& obj) { obj.stub_ = nullptr; }
    // Changed only under the database's mutex; read anywhere.
    static std::atomic<int>& openState(AcDbObject& obj) { return obj.openState_; }
    static bool isOpen(const AcDbObject& obj) { return obj.openState_.load() != kClosed; }
    static void added(AcDbObject& obj, AcDbDatabase* db) { obj.onAddedToDatabase(db); }
};

namespace hostdb {

enum class Table { None, Layer, Linetype, Block };

// While one lives on a thread, the test host's own reads of database objects
// are not reported as reads of closed objects.
class InternalRead {
public:
    InternalRead();
    ~InternalRead();
    InternalRead(const InternalRead&) = delete;
    InternalRead& operator=(const InternalRead&) = delete;
    static bool active();
};

// Upper case, for the case-insensitive names of symbol tables and commands.
std::wstring upperCase(const std::wstring& text);

// "AcDbLine 2A": the object's class and handle, for violation texts.
std::wstring describe(const AcDbObject& obj);

} // namespace hostdb

struct AcDbDatabase::Impl {
    explicit Impl(AcDbDatabase* owner);
    ~Impl();

    // Adds an object in no database: a new stub and handle, the owner, and
    // the open state (open for write, or closed). Then, without the mutex,
    // tells the object (onAddedToDatabase).
    AcDbObjectId addObject(AcDbObject* obj, AcDbObjectId owner, bool openForWrite);

    // The object behind an id of this database, without opening it (null
    // for a reserved handle). The object stays until the database goes.
    // Takes no lock.
    AcDbObject* objectOf(const AcDbStub* stub) const;

    // Renames a record in its table's index; eDuplicateKey when the new name is taken.
    Acad::ErrorStatus renameRecord(hostdb::Table table, const std::wstring& oldName, const std::wstring& newName,
                                   AcDbObjectId id);

    // The document lock: recursive on one thread, blocking for others.
    void acquireDocLock();
    void releaseDocLock();
    bool docLockHeldByThisThread() const;

    AcDbStub* newStubLocked(Adesk::UInt64 handle);
    // The stub of a handle, or null.
    AcDbStub* findStubLocked(Adesk::UInt64 handle) const;

    AcDbDatabase* self;
    Adesk::UInt64 serial;

    mutable std::mutex mutex;
    static constexpr std::size_t kStubBlock = 256;
    std::vector<std::unique_ptr<AcDbStub[]>> stubBlocks;
    std::size_t usedInLastBlock = kStubBlock;
    // Every stub in ascending handle order. New handles come in ascending
    // order but for the ones named from outside (getAcDbObjectId), so a new
    // stub nearly always goes to the end.
    std::vector<AcDbStub*> byHandle;
    Adesk::UInt64 nextHandle = 1;
    // Changed under the mutex, but for the close of an object open for write.
    std::atomic<int> openObjects{0};

    AcDbObjectId modelSpace, paperSpace, layerZero, byLayer, byBlock, continuous;
    struct SymbolTable {
        std::vector<AcDbObjectId> ids;                // in creation order
        std::map<std::wstring, AcDbObjectId> byName; // upper-cased names
    };
    SymbolTable layers, linetypes, blocks;
    SymbolTable& table(hostdb::Table t);

    // The document lock itself: recursive on one thread, blocking for others.
    std::recursive_mutex docLock;
    // The holder while the lock is held, no thread otherwise; set by the
    // holder. Only the holder can make it name itself, so a thread asking
    // whether it holds the lock may read it without a lock.
    std::atomic<std::thread::id> docLockOwner{std::thread::id()};
    // How many times the holder has taken the lock; touched by the holder only.
    int docLockDepth = 0;
};

namespace hostdb {
// The database's bookkeeping of a stub's database.
inline AcDbDatabase::Impl& implOf(const AcDbStub* stub) { return stub->database->impl(); }
// Which symbol table a record of this class goes into.
Table tableOf(const AcDbObject& obj);
} // namespace hostdb
