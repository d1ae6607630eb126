// Writing one entity of the database as a drawing-file record.
#pragma once

#include <map>
#include <string>

#include "host/db_entity.h"

namespace drawing {

// The names of the drawing's layers and linetypes by id, in UTF-8.
using RecordNames = std::map<AcDbObjectId, std::string>;

class JsonWriter;

// Writes the record of an open entity, with its fields in a fixed order;
// writes nothing and gives false for an entity of a class that the format
// does not know.
bool WriteEntity(const AcDbEntity& entity, const RecordNames& names, JsonWriter& out);

} // namespace drawing
