// Symbol table records: names, layer states, blocks and appending entities
// to a block (host/db_symbols.h).
#include <cstring>

#include "db/database_impl.h"
#include "db/host_state.h"
#include "host/db_entity.h"
#include "host/db_symbols.h"
#include "host/test_host.h"

HOST_RX_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject)
HOST_RX_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord)
HOST_RX_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord)
HOST_RX_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord)

Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const
{
    assertReadEnabled();
    // The caller owns this copy and releases it with acutDelString(), whose delete[] matches this
    // new[]. The extra character is the terminator: a name of 3 characters takes 4.
    name = new ACHAR[name_.size() + 1];
    std::wmemcpy(name, name_.c_str(), name_.size() + 1);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const
{
    assertReadEnabled();
    // Points into the record's own string, so it must not be freed, and a later setName() can
    // leave it dangling.
    name = name_.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name)
{
    if (name == nullptr || *name == L'\0')
        return Acad::eInvalidInput;
    const Acad::ErrorStatus writable = assertWriteEnabled();
    if (writable != Acad::eOk)
        return writable;
    // The database's table is renamed first. If it refuses, name_ is still the old one and the two
    // agree; a record outside any database has only its own name to change.
    if (database() != nullptr) {
        const Acad::ErrorStatus es =
            database()->impl().renameRecord(hostdb::tableOf(*this), name_, name, objectId());
        if (es != Acad::eOk)
            return es;
    }
    name_ = name;
    return Acad::eOk;
}

const std::wstring& AcDbSymbolTableRecord::name() const
{
    assertReadEnabled();
    return name_;
}

void acutDelString(ACHAR*& text)
{
    delete[] text;
    // The caller's pointer is cleared through the reference, so a second call deletes null, which
    // does nothing.
    text = nullptr;
}

bool AcDbLayerTableRecord::isFrozen() const
{
    assertReadEnabled();
    return frozen_;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen)
{
    const Acad::ErrorStatus writable = assertWriteEnabled();
    if (writable == Acad::eOk)
        frozen_ = frozen;
    return writable;
}

bool AcDbLayerTableRecord::isLocked() const
{
    assertReadEnabled();
    return locked_;
}

void AcDbLayerTableRecord::setIsLocked(bool locked)
{
    // Without write access the flag keeps its value, and the caller gets no status, unlike with
    // setIsFrozen().
    if (assertWriteEnabled() == Acad::eOk)
        locked_ = locked;
}

bool AcDbLayerTableRecord::isOff() const
{
    assertReadEnabled();
    return off_;
}

void AcDbLayerTableRecord::setIsOff(bool off)
{
    if (assertWriteEnabled() == Acad::eOk)
        off_ = off;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity)
{
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity)
{
    // Cleared before the first check, so a refused append does not leave the caller with an old
    // id.
    id = AcDbObjectId();
    if (entity == nullptr)
        return Acad::eNullObjectPointer;
    AcDbDatabase* db = database();
    if (db == nullptr)
        return Acad::eNotInDatabase;
    const Acad::ErrorStatus writable = assertWriteEnabled();
    if (writable != Acad::eOk)
        return writable;
    if (entity->database() != nullptr)
        return Acad::eAlreadyInDb;
    // A missing document lock is only recorded; the append itself goes on.
    if (!db->impl().docLockHeldByThisThread())
        TestHost::recordViolation(L"appendAcDbEntity of " + std::wstring(entity->isA()->name()) + L" to " +
                                  hostdb::describe(*this) + L" without a document lock");
    // Asked after the real checks, so an append that fails for its own reasons does not use up a
    // scripted skip or refusal. It still comes before the entity is changed.
    if (hostdb::takeAppendRefusal())
        return Acad::eNotApplicable;

    // As a host does on append: an entity without a layer or linetype gets
    // the database's defaults.
    if (entity->layerId().isNull())
        entity->setLayer(db->layerZero());
    if (entity->linetypeId().isNull())
        entity->setLinetype(db->byLayerLinetype());
    // The entity goes in open for write, so the caller has to close it once done.
    id = db->impl().addObject(entity, objectId(), /*openForWrite=*/true);
    entities_.push_back(id);
    return Acad::eOk;
}

// Gives the record's own list in append order, not a copy. A later append may move its storage, so
// take a copy before appending while walking it.
const std::vector<AcDbObjectId>& AcDbBlockTableRecord::entityIds() const
{
    assertReadEnabled();
    return entities_;
}
