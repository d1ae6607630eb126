// Loading a drawing file: the whole file is read and checked first (records,
// entities, names, handles), then the database is filled in handle order, so
// that every object gets the handle the file gives it.
//
// Why handle order: a database hands out handles in ascending order only
// (AcDbDatabase::setNextHandle can only grow), so objects are created from
// the lowest handle up. A layer or linetype with a higher handle than an
// entity on it is set on the entity once everything exists; a block must come
// before its entities, since they are appended to it.
#include <algorithm>
#include <cwctype>
#include <fstream>
#include <map>
#include <sstream>

#include "drawing/drawing_file.h"
#include "drawing_format.h"
#include "entity_read.h"
#include "host/db_symbols.h"
#include "drawing/utf8_text.h"

using namespace drawing;

namespace {

enum class RecordKind { Linetype, Layer, Block };

const char* KindWord(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Linetype:
        return "linetype";
    case RecordKind::Layer:
        return "layer";
    case RecordKind::Block:
        return "block";
    }
    return "record";
}

struct RecordItem {
    RecordKind kind = RecordKind::Layer;
    std::wstring name;
    std::optional<Adesk::UInt64> handle; // none for a record the database already has
    bool frozen = false;
    bool locked = false;
    bool off = false;
    std::string where;
    bool listed = false; // in the file (not only referred to by an entity)
    AcDbObjectId id;     // the database's record, once it exists
};

struct EntityItem {
    EntityRecord record;
    std::size_t block = 0; // index into the block records
    AcDbObjectId id;
};

struct Drawing {
    std::string file;
    std::vector<RecordItem> linetypes;
    std::vector<RecordItem> layers;
    std::vector<RecordItem> blocks;
    std::vector<EntityItem> entities;
};

std::string Quoted(const std::wstring& name) { return "\"" + Utf8FromWide(name) + "\""; }

// Record names are compared as the drawing compares them: ignoring case.
std::wstring NameKey(const std::wstring& name)
{
    std::wstring key = name;
    for (wchar_t& c : key)
        c = static_cast<wchar_t>(std::towupper(c));
    return key;
}

AcDbObjectId FindRecord(const AcDbDatabase& db, RecordKind kind, const std::wstring& name)
{
    switch (kind) {
    case RecordKind::Linetype:
        return db.findLinetype(name.c_str());
    case RecordKind::Layer:
        return db.findLayer(name.c_str());
    case RecordKind::Block:
        return db.findBlock(name.c_str());
    }
    return AcDbObjectId::kNull;
}

std::optional<Adesk::UInt64> ReadHandleField(JsonFields& f)
{
    const Json* handle = f.find("handle");
    if (!handle)
        return std::nullopt;
    const auto value = handle->is_string() ? ParseHandle(handle->get<std::string>()) : std::nullopt;
    if (!value)
        f.fail("handle", "must be a hexadecimal text such as \"2A\" (not zero), not " + Describe(*handle));
    return value;
}

// Reads one table of the file; records the database already has (its
// standard ones) are updated, not created, and their file handles are ignored.
void ReadRecords(const Json& list, RecordKind kind, Drawing& drawing, const AcDbDatabase& db)
{
    std::vector<RecordItem>& items = kind == RecordKind::Linetype ? drawing.linetypes
                                     : kind == RecordKind::Layer  ? drawing.layers
                                                                  : drawing.blocks;
    std::map<std::wstring, std::size_t> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        JsonFields f(list[i], drawing.file, std::string(KindWord(kind)) + " " + std::to_string(i + 1));
        RecordItem item;
        item.kind = kind;
        item.name = f.wideText("name");
        if (item.name.empty())
            f.fail("name", "must not be empty");
        f.setWhere(f.where() + " (" + Quoted(item.name) + ")");
        item.handle = ReadHandleField(f);
        if (kind == RecordKind::Layer) {
            item.frozen = f.boolean("frozen", false);
            item.locked = f.boolean("locked", false);
            item.off = f.boolean("off", false);
        }
        if (kind == RecordKind::Block) {
            // The entities are read by the caller; only ask for the field here.
            f.array("entities", /*required=*/false);
        }
        f.finish();
        if (!seen.emplace(NameKey(item.name), i).second)
            f.failHere("the name is used by " + std::string(KindWord(kind)) + " " +
                       std::to_string(seen[NameKey(item.name)] + 1) + " too (names ignore case)");
        item.id = FindRecord(db, kind, item.name);
        if (!item.id.isNull())
            item.handle.reset();
        item.where = f.where();
        item.listed = true;
        items.push_back(std::move(item));
    }
}

// The index of a named record in the file, or of a new entry for a record
// that the database already has but the file does not list.
std::optional<std::size_t> Resolve(std::vector<RecordItem>& items, RecordKind kind, const std::wstring& name,
                                   const AcDbDatabase& db)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (NameKey(items[i].name) == NameKey(name))
            return i;
    const AcDbObjectId existing = FindRecord(db, kind, name);
    if (existing.isNull())
        return std::nullopt;
    RecordItem item;
    item.kind = kind;
    item.name = name;
    item.id = existing;
    items.push_back(std::move(item));
    return items.size() - 1;
}

Drawing ReadDrawing(const std::string& text, const std::string& file, const AcDbDatabase& db)
{
    Json top;
    try {
        top = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Turn the byte offset into a line and column a user can find.
        std::size_t line = 1, column = 1;
        const std::size_t upTo = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (std::size_t i = 0; i < upTo; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        const auto colon = what.find("syntax error");
        if (colon != std::string::npos)
            what = what.substr(colon);
        Fail(file, "line " + std::to_string(line) + ", column " + std::to_string(column),
             "not valid JSON (" + what + ")");
    }

    Drawing drawing;
    drawing.file = file;
    JsonFields f(top, file, "");
    const std::string format = f.text("format");
    if (format != kFormatName)
        f.fail("format", "must be \"" + std::string(kFormatName) + "\", not \"" + format + "\"");
    const int version = f.integer("version", 1, 1000000);
    if (version != kFormatVersion)
        f.fail("version", "is " + std::to_string(version) + ", but this program reads version " +
                              std::to_string(kFormatVersion));
    ReadRecords(f.array("linetypes", false), RecordKind::Linetype, drawing, db);
    ReadRecords(f.array("layers", false), RecordKind::Layer, drawing, db);
    const Json& blocks = f.array("blocks", false);
    ReadRecords(blocks, RecordKind::Block, drawing, db);
    f.finish();

    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Json* entities = nullptr;
        if (auto it = blocks[b].find("entities"); it != blocks[b].end() && !it->is_null())
            entities = &*it;
        if (!entities)
            continue;
        for (std::size_t i = 0; i < entities->size(); ++i) {
            EntityItem item;
            item.block = b;
            item.record = ReadEntity((*entities)[i], file,
                                     "entity " + std::to_string(i + 1) + " of block " + Quoted(drawing.blocks[b].name));
            const auto layer = Resolve(drawing.layers, RecordKind::Layer, item.record.layer, db);
            if (!layer)
                Fail(file, item.record.where,
                     "field \"layer\": there is no layer " + Quoted(item.record.layer) + " in the drawing");
            const auto linetype = Resolve(drawing.linetypes, RecordKind::Linetype, item.record.linetype, db);
            if (!linetype)
                Fail(file, item.record.where,
                     "field \"linetype\": there is no linetype " + Quoted(item.record.linetype) + " in the drawing");
            drawing.entities.push_back(std::move(item));
        }
    }
    return drawing;
}

// One object to create, in creation order.
struct Step {
    Adesk::UInt64 order = 0; // the handle, or above every handle for objects without one
    RecordItem* record = nullptr;
    EntityItem* entity = nullptr;
};

std::vector<Step> PlanSteps(Drawing& drawing, const AcDbDatabase& db)
{
    std::vector<Step> withHandle;
    std::vector<Step> withoutHandle;
    std::map<Adesk::UInt64, std::string> owners;
    auto take = [&](std::optional<Adesk::UInt64> handle, const std::string& where) {
        if (!handle)
            return;
        const auto [it, fresh] = owners.emplace(*handle, where);
        if (!fresh)
            Fail(drawing.file, where, "field \"handle\": " + HandleText(*handle) + " is the handle of " + it->second +
                                          " too; handles must be unique");
        if (*handle < db.nextHandle())
            Fail(drawing.file, where,
                 "field \"handle\": " + HandleText(*handle) +
                     " is taken by the standard records of a new drawing; use handles from " +
                     HandleText(db.nextHandle()) + " up");
    };
    for (auto* table : {&drawing.linetypes, &drawing.layers, &drawing.blocks}) {
        for (RecordItem& item : *table) {
            if (!item.id.isNull())
                continue; // the database has it already
            take(item.handle, item.where);
            (item.handle ? withHandle : withoutHandle).push_back({item.handle.value_or(0), &item, nullptr});
        }
    }
    for (EntityItem& item : drawing.entities) {
        take(item.record.handle, item.record.where);
        const RecordItem& block = drawing.blocks[item.block];
        if (item.record.handle && block.id.isNull()) {
            if (!block.handle)
                Fail(drawing.file, item.record.where,
                     "field \"handle\": the block " + Quoted(block.name) +
                         " has no handle, so its entities cannot have one (a block is created before its entities)");
            if (*block.handle > *item.record.handle)
                Fail(drawing.file, item.record.where,
                     "field \"handle\": the block " + Quoted(block.name) + " has the higher handle " +
                         HandleText(*block.handle) + "; a block's handle must be below those of its entities");
        }
        (item.record.handle ? withHandle : withoutHandle).push_back({item.record.handle.value_or(0), nullptr, &item});
    }
    std::stable_sort(withHandle.begin(), withHandle.end(),
                     [](const Step& a, const Step& b) { return a.order < b.order; });
    withHandle.insert(withHandle.end(), withoutHandle.begin(), withoutHandle.end());
    return withHandle;
}

class Builder {
public:
    Builder(Drawing& drawing, AcDbDatabase& db) : drawing_(drawing), db_(db) {}

    void run()
    {
        std::vector<EntityItem*> unresolved;
        for (const Step& step : PlanSteps(drawing_, db_)) {
            if (step.record)
                createRecord(*step.record);
            else if (!appendEntity(*step.entity))
                unresolved.push_back(step.entity);
        }
        for (EntityItem* item : unresolved)
            setLayerAndLinetype(*item);
        for (RecordItem& layer : drawing_.layers)
            setLayerStates(layer);
    }

private:
    void fail(const std::string& where, const std::string& problem) { Fail(drawing_.file, where, problem); }

    void claimHandle(const std::optional<Adesk::UInt64>& handle, const std::string& where)
    {
        if (handle && db_.setNextHandle(*handle) != Acad::eOk)
            fail(where, "field \"handle\": " + HandleText(*handle) +
                            " is already taken (a 2D polyline takes the handles after its own for its vertices)");
    }

    void checkHandle(const std::optional<Adesk::UInt64>& handle, AcDbObjectId id, const std::string& where)
    {
        if (handle && id.handle().value() != *handle)
            fail(where, "field \"handle\": the drawing gave the object handle " + HandleText(id.handle().value()) +
                            " instead of " + HandleText(*handle));
    }

    void createRecord(RecordItem& item)
    {
        claimHandle(item.handle, item.where);
        AcDbSymbolTableRecord* record = nullptr;
        switch (item.kind) {
        case RecordKind::Linetype:
            record = new AcDbLinetypeTableRecord;
            break;
        case RecordKind::Layer:
            record = new AcDbLayerTableRecord;
            break;
        case RecordKind::Block:
            record = new AcDbBlockTableRecord;
            break;
        }
        record->setName(item.name.c_str());
        const Acad::ErrorStatus es = db_.addSymbolTableRecord(item.id, record);
        if (es != Acad::eOk) {
            delete record;
            fail(item.where, "the drawing refused the record (status " + std::to_string(es) + ")");
        }
        record->close();
        checkHandle(item.handle, item.id, item.where);
    }

    AcDbObjectId layerOf(const EntityItem& item) const
    {
        for (const RecordItem& layer : drawing_.layers)
            if (NameKey(layer.name) == NameKey(item.record.layer))
                return layer.id;
        return AcDbObjectId::kNull;
    }

    AcDbObjectId linetypeOf(const EntityItem& item) const
    {
        for (const RecordItem& linetype : drawing_.linetypes)
            if (NameKey(linetype.name) == NameKey(item.record.linetype))
                return linetype.id;
        return AcDbObjectId::kNull;
    }

    // Appends the entity to its block; false when its layer or linetype does
    // not exist yet and must be set later.
    bool appendEntity(EntityItem& item)
    {
        const RecordItem& blockItem = drawing_.blocks[item.block];
        if (blockItem.id.isNull())
            fail(item.record.where, "its block " + Quoted(blockItem.name) + " does not exist yet");
        const AcDbObjectId layer = layerOf(item);
        const AcDbObjectId linetype = linetypeOf(item);
        AcDbEntity& entity = *item.record.entity;
        if (!layer.isNull())
            entity.setLayer(layer);
        if (!linetype.isNull())
            entity.setLinetype(linetype);

        claimHandle(item.record.handle, item.record.where);
        AcDbBlockTableRecord* block = nullptr;
        Acad::ErrorStatus es = acdbOpenObject(block, blockItem.id, AcDb::kForWrite);
        if (es != Acad::eOk)
            fail(item.record.where, "its block " + Quoted(blockItem.name) + " could not be opened (status " +
                                        std::to_string(es) + ")");
        es = block->appendAcDbEntity(item.id, &entity);
        block->close();
        if (es != Acad::eOk)
            fail(item.record.where, "the drawing refused the entity (status " + std::to_string(es) + ")");
        item.record.entity.release()->close(); // the database owns it now
        checkHandle(item.record.handle, item.id, item.record.where);
        return !layer.isNull() && !linetype.isNull();
    }

    void setLayerAndLinetype(EntityItem& item)
    {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, item.id, AcDb::kForWrite) != Acad::eOk)
            fail(item.record.where, "could not be opened to set its layer and linetype");
        entity->setLayer(layerOf(item));
        entity->setLinetype(linetypeOf(item));
        entity->close();
    }

    void setLayerStates(RecordItem& item)
    {
        if (!item.listed)
            return; // a layer of the database that the file leaves as it is
        AcDbLayerTableRecord* layer = nullptr;
        if (acdbOpenObject(layer, item.id, AcDb::kForWrite) != Acad::eOk)
            fail(item.where, "could not be opened to set its states");
        layer->setIsFrozen(item.frozen);
        layer->setIsLocked(item.locked);
        layer->setIsOff(item.off);
        layer->close();
    }

    Drawing& drawing_;
    AcDbDatabase& db_;
};

std::string FileName(const std::filesystem::path& path) { return path.u8string(); }

} // namespace

void LoadDrawingFromText(const std::string& text, const std::string& name, AcDbDatabase& db)
{
    Drawing drawing = ReadDrawing(text, name, db);
    AcAxDocLock lock(&db);
    if (lock.lockStatus() != Acad::eOk)
        Fail(name, "", "the drawing's document lock was refused");
    Builder(drawing, db).run();
}

void LoadDrawing(const std::filesystem::path& path, AcDbDatabase& db)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        Fail(FileName(path), "", "is a folder, not a drawing file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(FileName(path), "", "cannot be opened for reading");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        Fail(FileName(path), "", "could not be read");
    LoadDrawingFromText(text.str(), FileName(path), db);
}
