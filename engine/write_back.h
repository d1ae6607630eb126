// The two changes a break run makes to the drawing: appending a piece to the
// block that receives the pieces, and erasing a source curve that was split.
// Engine thread; each call takes a document lock of its own and reports its
// failures by notices; a failure ends only that call.
#pragma once

#include "host/db_entity.h"

// Appends the piece (a new entity in no database) to the block table record
// and closes it. Takes the piece over in every case. Returns the piece's new
// id, or the null id when it was not appended.
AcDbObjectId AppendToBlock(AcDbObjectId blockId, AcDbEntity* piece);
// Erases the entity from the drawing when that is possible.
void EraseOriginal(AcDbObjectId id);
