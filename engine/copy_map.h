// The in-memory copies of one break run and the references that the engine's
// lists hold to them.
//
// A copy is a host entity that belongs to no database: exactly an AcDbLine,
// AcDbCircle, AcDbArc, AcDbPolyline or AcDbSpline carrying its source's
// properties. The map owns its copies; a CopyRef is a plain (id, pointer) pair
// that stays meaningful while its map entry exists.
#pragma once

#include <map>
#include <memory>

#include "host/db.h"
#include "host/db_entity.h"

// One map entry as the lists see it: the source entity's id and its copy.
struct CopyRef {
    AcDbObjectId SourceId;
    AcDbEntity* Copy = nullptr;
};

// The host's object-id order, for ids and for CopyRef values by their source ids.
struct ObjectIdLess {
    bool operator()(const AcDbObjectId& a, const AcDbObjectId& b) const { return c5ObjIdIsLessThan(a, b); }
    bool operator()(const CopyRef& a, const CopyRef& b) const { return c5ObjIdIsLessThan(a.SourceId, b.SourceId); }
};

// Source id -> copy, in the host's object-id order; one map per break run.
using CopyMap = std::map<AcDbObjectId, std::unique_ptr<AcDbEntity>, ObjectIdLess>;

inline CopyRef MakeCopyRef(const CopyMap::value_type& entry) { return CopyRef{entry.first, entry.second.get()}; }
