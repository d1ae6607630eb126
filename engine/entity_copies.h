// In-memory copies of the selected entities, made at the start of a break
// run on the engine thread, each under a document lock of its own.
//
// A copy is a new host entity in no database (a 2D polyline becomes a
// lightweight polyline through its vertices other than spline-fit ones) and
// carries its source's layer, linetype, colour index, lineweight and linetype
// scale. Sources are only read here.
#pragma once

#include <deque>

#include "engine/copy_map.h"
#include "host/db_entity.h"

// The property record of one source entity.
class CEntityProperties {
public:
    // Captures the source's properties under a lock of its own; a failed
    // open shows "Error 702-00: ..." and leaves the ids null.
    explicit CEntityProperties(const AcDbObjectId& id);
    // Sets the five properties on the copy. Returns ResultOk.
    int ApplyTo(AcDbEntity* entity) const;

    AcDbObjectId LayerId;
    AcDbObjectId LinetypeId;
    // Values of a record whose lock or open failed: those of a new entity
    // (by layer), so that such a copy takes nothing made up.
    Adesk::UInt16 ColorIndex = 256;
    AcDb::LineWeight LineWeight = AcDb::kLnWtByLayer;
    double LinetypeScale = 1.0;
};

// Consumes selection from the front, inserting (id, copy) into copies for
// every id that gave a copy. Returns ResultOk.
int CopySelection(std::deque<AcDbObjectId>& selection, CopyMap& copies);
// The copy of one source, or null in copy (lock refused, open failed, not a
// copyable entity). Returns ResultOk.
int MakeMemoryCopy(AcDbObjectId id, AcDbEntity*& copy);
