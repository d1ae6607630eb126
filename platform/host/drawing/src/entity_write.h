// Writing one entity of the database as a drawing-file record.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/db_entity.h"

namespace drawing {

// The names of the drawing's layers and linetypes by id.
using RecordNames = std::map<AcDbObjectId, std::wstring>;

// The record of an open entity, with its fields in a fixed order; nothing
// for an entity of a class that the format does not know.
std::optional<nlohmann::ordered_json> WriteEntity(const AcDbEntity& entity, const RecordNames& names);

} // namespace drawing
