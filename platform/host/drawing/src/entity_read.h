// Reading one entity of a drawing file into a new host entity in no
// database. Layer and linetype are kept as names: the caller resolves them
// once the drawing's tables exist.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/db_entity.h"
#include "json_fields.h"

namespace drawing {

struct EntityRecord {
    std::unique_ptr<AcDbEntity> entity;
    std::optional<Adesk::UInt64> handle;
    std::wstring layer;
    std::wstring linetype;
    // The entity's place in the file, for later messages.
    std::string where;
};

// Throws DrawingError naming file, where and the field for any bad content.
EntityRecord ReadEntity(const Json& value, const std::string& file, const std::string& where);

} // namespace drawing
