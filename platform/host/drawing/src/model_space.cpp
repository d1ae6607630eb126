// The entities of model space, in drawing order.
#include "drawing/model_space.h"

#include "host/db_symbols.h"

std::vector<AcDbObjectId> ModelSpaceEntities(const AcDbDatabase& db)
{
    // Erased ids are left out and the order of the record's own list is kept. A model space that
    // cannot be opened gives an empty list.
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return ids;
    for (const AcDbObjectId id : space->entityIds())
        if (!id.isErased())
            ids.push_back(id);
    space->close();
    return ids;
}
