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
    // The type name of the file ("circle"), for later messages.
    const char* type = "";
    // Handles the entity takes after its own (a 2D polyline's vertices).
    Adesk::UInt64 extraHandles = 0;
};

// Throws DrawingError naming file, where and the field for any bad content.
EntityRecord ReadEntity(const Json& value, const std::string& file, const std::string& where);

// The place of a read entity in messages: where, then its type and handle
// ("entity 3 of block \"*Model_Space\" (circle, handle 2A)").
std::string EntityPlace(const std::string& where, const char* type, const std::optional<Adesk::UInt64>& handle);

} // namespace drawing
