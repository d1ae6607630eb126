// Object ids, drawing objects, the drawing database, the working database and
// the document lock.
//
// Objects of a database are reached by id and opened for one operation:
// acdbOpenAcDbObject opens for read or write, upgradeOpen turns a read into a
// write, close ends the opening. An object may be open for read any number of
// times at once, or for write once. The database is safe to use from several
// threads; it keeps its bookkeeping under a mutex of its own.
//
// An object in no database (made with new and never appended) belongs to
// whoever made it; close() disposes of such an object (the test host's choice
// for the host's unspecified behaviour), so an entity whose append was refused
// does not leak once it is closed.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "host/acad_status.h"
#include "host/rx.h"

class AcDbDatabase;
class AcDbObject;
struct AcDbStub;

// A drawing object's handle: its persistent number within its database.
class HOST_API AcDbHandle {
public:
    AcDbHandle() = default;
    explicit AcDbHandle(Adesk::UInt64 value) : value_(value) {}
    Adesk::UInt64 value() const { return value_; }
    bool isNull() const { return value_ == 0; }
    bool operator==(const AcDbHandle& h) const { return value_ == h.value_; }
    bool operator!=(const AcDbHandle& h) const { return value_ != h.value_; }
    // Upper-case hexadecimal, as handles are written in drawings.
    std::wstring toString() const;

private:
    Adesk::UInt64 value_ = 0;
};

// The id of a drawing object: a reference to its stub, which lives as long as
// its database. Written to a stream, an id shows its stub pointer in hexadecimal.
class HOST_API AcDbObjectId {
public:
    AcDbObjectId() = default;
    explicit AcDbObjectId(AcDbStub* stub) : stub_(stub) {}

    static const AcDbObjectId kNull;

    bool isNull() const { return stub_ == nullptr; }
    // True when the id names an object of a live database.
    bool isValid() const;
    bool isErased() const;
    AcDbDatabase* database() const;
    AcDbHandle handle() const;

    operator AcDbStub*() const { return stub_; }

    // Ids are ordered by their handles within a database; ids of different
    // databases by the databases' serial numbers; the null id comes first.
    // Ordering reads the ids' stubs: an id of a destroyed database must not
    // be ordered (isValid() may still be asked).
    bool operator<(const AcDbObjectId& id) const;
    bool operator==(const AcDbObjectId& id) const { return stub_ == id.stub_; }
    bool operator!=(const AcDbObjectId& id) const { return stub_ != id.stub_; }

private:
    AcDbStub* stub_ = nullptr;
};

HOST_API bool c5ObjIdIsLessThan(const AcDbObjectId& a, const AcDbObjectId& b);
HOST_API bool c5ObjIdIsEqualTo(const AcDbObjectId& a, const AcDbObjectId& b);

class HOST_API AcDbObject : public AcRxObject {
    HOST_RX_DECLARE_MEMBERS(AcDbObject);

public:
    ~AcDbObject() override;
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    // Null for an object in no database.
    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const { return ownerId_; }
    AcDbDatabase* database() const;

    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    Adesk::Boolean isWriteEnabled() const;
    Adesk::Boolean isReadEnabled() const;
    Adesk::Boolean isErased() const;
    // Erases (true) or unerases (false) the object; it must be open for write
    // (eNotOpenForWrite), in a database (eNotInDatabase), and not erased
    // already (eWasErased). The object stays in its database, marked.
    Acad::ErrorStatus erase(Adesk::Boolean erasing = true);
    // Ends one opening. An object in no database is disposed of.
    Acad::ErrorStatus close();

protected:
    AcDbObject();

    // For setters: eOk when the object may be changed (in no database, or open
    // for write); otherwise eNotOpenForWrite and a recorded violation.
    Acad::ErrorStatus assertWriteEnabled() const;
    // For getters: records a violation when a database object is read while closed.
    void assertReadEnabled() const;

    // The body of a plain setter: the object must be writable, and value is
    // stored in field only when valid (eInvalidInput otherwise).
    template <typename Field, typename Value>
    Acad::ErrorStatus setChecked(Field& field, const Value& value, bool valid)
    {
        const Acad::ErrorStatus es = assertWriteEnabled();
        if (es != Acad::eOk)
            return es;
        if (!valid)
            return Acad::eInvalidInput;
        field = value;
        return Acad::eOk;
    }

    // Called by the database once the object has been added to it (open for write).
    virtual void onAddedToDatabase(AcDbDatabase* db);

private:
    friend class AcDbDatabase;
    friend class AcDbObjectAccess;

    AcDbStub* stub_ = nullptr;
    AcDbObjectId ownerId_;
    // The number of readers, or -1 while open for write; 0 when closed. One
    // word, so that the rule checks read it without the database's mutex
    // (it changes only under that mutex).
    std::atomic<int> openState_{0};
};

// Opens the object with the id. With openErased false an erased object is not opened.
HOST_API Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);

// Opens the object and checks that it is kind of T (eNotThatKindOfClass otherwise).
template <typename T>
Acad::ErrorStatus acdbOpenObject(T*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false)
{
    obj = nullptr;
    AcDbObject* opened = nullptr;
    const Acad::ErrorStatus es = acdbOpenAcDbObject(opened, id, mode, openErased);
    if (es != Acad::eOk)
        return es;
    if (!opened->isKindOf(T::desc())) {
        opened->close();
        return Acad::eNotThatKindOfClass;
    }
    obj = static_cast<T*>(opened);
    return Acad::eOk;
}

class AcDbBlockTableRecord;
class AcDbLayerTableRecord;
class AcDbLinetypeTableRecord;
class AcDbSymbolTableRecord;

// A drawing: its objects by id and handle, and its block, layer and linetype
// tables. A new database holds model space, paper space, layer "0" and the
// linetypes "ByLayer", "ByBlock" and "Continuous".
class HOST_API AcDbDatabase {
public:
    AcDbDatabase();
    ~AcDbDatabase();
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    AcDbObjectId modelSpaceId() const;
    AcDbObjectId paperSpaceId() const;
    AcDbObjectId layerZero() const;
    AcDbObjectId byLayerLinetype() const;
    AcDbObjectId byBlockLinetype() const;
    AcDbObjectId continuousLinetype() const;

    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                      Adesk::UInt32 reserved = 0);

    // Adds a layer, linetype or block table record to its table (by the
    // record's class); the record is then open for write. Names are unique
    // within a table (eDuplicateKey).
    Acad::ErrorStatus addSymbolTableRecord(AcDbObjectId& id, AcDbSymbolTableRecord* record);
    AcDbObjectId findLayer(const ACHAR* name) const;
    AcDbObjectId findLinetype(const ACHAR* name) const;
    AcDbObjectId findBlock(const ACHAR* name) const;
    std::vector<AcDbObjectId> layerIds() const;
    std::vector<AcDbObjectId> linetypeIds() const;
    std::vector<AcDbObjectId> blockIds() const;

    // The handle the next new object gets; it can only grow (eInvalidInput
    // otherwise). Lets a drawing loader keep the handles of its file.
    Adesk::UInt64 nextHandle() const;
    Acad::ErrorStatus setNextHandle(Adesk::UInt64 handle);

    // How many objects are open at the moment (for tests: zero between operations).
    int openObjectCount() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

class HOST_API AcDbHostApplicationServices {
public:
    AcDbDatabase* workingDatabase() const;
    void setWorkingDatabase(AcDbDatabase* db);

private:
    AcDbDatabase* working_ = nullptr;
};

HOST_API AcDbHostApplicationServices* acdbHostApplicationServices();

// A lock on the document of a database, held while the object lives. Locks
// nest on one thread; another thread waits until the lock is free. A lock can
// be refused (tests inject that): then lockStatus() is not eOk and nothing is held.
class HOST_API AcAxDocLock {
public:
    enum DocLockType { kNormal = 0, kCurDocSwitch = 1 };

    // On the working database.
    AcAxDocLock();
    explicit AcAxDocLock(AcDbDatabase* db, DocLockType type = kNormal);
    ~AcAxDocLock();
    AcAxDocLock(const AcAxDocLock&) = delete;
    AcAxDocLock& operator=(const AcAxDocLock&) = delete;

    Acad::ErrorStatus lockStatus() const { return status_; }

private:
    AcDbDatabase* db_ = nullptr;
    Acad::ErrorStatus status_ = Acad::eOk;
};
