// Symbol table records: layers, linetypes and blocks.
#pragma once

#include <string>
#include <vector>

#include "host/db.h"

class AcDbEntity;

class HOST_API AcDbSymbolTableRecord : public AcDbObject {
    HOST_RX_DECLARE_MEMBERS(AcDbSymbolTableRecord);

public:
    // A new copy of the name; the caller releases it with acutDelString.
    Acad::ErrorStatus getName(ACHAR*& name) const;
    // The name inside the record, valid while the record is open.
    Acad::ErrorStatus getName(const ACHAR*& name) const;
    Acad::ErrorStatus setName(const ACHAR* name);
    const std::wstring& name() const;

protected:
    AcDbSymbolTableRecord() = default;

private:
    std::wstring name_;
};

// Releases a text that the host allocated for the caller (getName).
HOST_API void acutDelString(ACHAR*& text);

class HOST_API AcDbLayerTableRecord : public AcDbSymbolTableRecord {
    HOST_RX_DECLARE_MEMBERS(AcDbLayerTableRecord);

public:
    AcDbLayerTableRecord() = default;
    bool isFrozen() const;
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const;
    void setIsLocked(bool locked);
    bool isOff() const;
    void setIsOff(bool off);

private:
    bool frozen_ = false;
    bool locked_ = false;
    bool off_ = false;
};

class HOST_API AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
    HOST_RX_DECLARE_MEMBERS(AcDbLinetypeTableRecord);

public:
    AcDbLinetypeTableRecord() = default;
};

// A block: model space, paper space or a named block. It holds its entities
// in the order they were appended.
class HOST_API AcDbBlockTableRecord : public AcDbSymbolTableRecord {
    HOST_RX_DECLARE_MEMBERS(AcDbBlockTableRecord);

public:
    AcDbBlockTableRecord() = default;

    // Adds an entity in no database to this block, which must be open for
    // write; the entity is then open for write and id names it.
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);

    // The ids of the block's entities, erased ones included, in append order.
    // (A test-host accessor.)
    const std::vector<AcDbObjectId>& entityIds() const;

private:
    std::vector<AcDbObjectId> entities_;
};
