// The layer test of the selection (CDivData::SelectObjects is declared in
// div_data.h). Host main thread only.
#pragma once

#include <set>

#include "engine/copy_map.h"
#include "host/db.h"

// Layers that made the selection leave objects out, in the host's id order.
using ExcludedLayerSet = std::set<AcDbObjectId, ObjectIdLess>;

// True when obj is an entity on a frozen, locked or off layer; that layer is
// then added to excluded. A layer that cannot be opened shows
// "PointerObject error #1138" and counts as usable.
bool IsOnExcludedLayer(const AcDbObject* obj, ExcludedLayerSet& excluded);
