// What a user picking "everything" in a drawing picks: the entities of model
// space, for the host programs that play the user at the selection prompt.
#pragma once

#include <vector>

#include "host/db.h"

// The entities of model space in drawing order, erased ones left out.
std::vector<AcDbObjectId> ModelSpaceEntities(const AcDbDatabase& db);
