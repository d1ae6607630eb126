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
#include <cstdint>
#include <cwctype>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "drawing/drawing_file.h"
#include "drawing_format.h"
#include "entity_read.h"
#include "host/db_symbols.h"
#include "json_stream.h"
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

// One entity read from the file. Its layer and linetype are first indices
// into the drawing's list of names, then, once every record is known, into
// the layer and linetype records. Its place for messages is made when one
// is needed, not kept (a drawing may hold millions of entities).
struct EntityItem {
    std::unique_ptr<AcDbEntity> entity;
    std::optional<Adesk::UInt64> handle;
    const char* type = "";
    Adesk::UInt64 extraHandles = 0;
    std::uint32_t block = 0; // index into the block records
    std::uint32_t index = 0; // in its block's list
    std::uint32_t layer = 0;
    std::uint32_t linetype = 0;
    AcDbObjectId id;
};

struct Drawing {
    std::string file;
    std::vector<RecordItem> linetypes;
    std::vector<RecordItem> layers;
    std::vector<RecordItem> blocks;
    std::vector<EntityItem> entities;
    // Layer and linetype names as the entities give them, each once.
    std::vector<std::wstring> names;
    std::unordered_map<std::wstring, std::uint32_t> nameIndex;
    // Record names seen so far per kind (case folded), with their index.
    std::map<std::wstring, std::size_t> seen[3];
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

// Reads one record of a table; records the database already has (its
// standard ones) are updated, not created, and their file handles are ignored.
void ReadRecord(const Json& value, std::size_t i, RecordKind kind, Drawing& drawing, const AcDbDatabase& db)
{
    std::vector<RecordItem>& items = kind == RecordKind::Linetype ? drawing.linetypes
                                     : kind == RecordKind::Layer  ? drawing.layers
                                                                  : drawing.blocks;
    std::map<std::wstring, std::size_t>& seen = drawing.seen[static_cast<int>(kind)];
    JsonFields f(value, drawing.file, std::string(KindWord(kind)) + " " + std::to_string(i + 1));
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
        // The entities are read as they come; only ask for the field here.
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

// The index of a named record in the file, or of a new entry for a record
// that the database already has but the file does not list.
std::optional<std::size_t> Resolve(std::vector<RecordItem>& items, RecordKind kind, const std::wstring& name,
                                   const AcDbDatabase& db)
{
    const std::wstring key = NameKey(name);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (NameKey(items[i].name) == key)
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

// The place of an entity in messages.
std::string EntityWhere(const Drawing& drawing, const EntityItem& item)
{
    return EntityPlace("entity " + std::to_string(item.index + 1) + " of block " +
                           Quoted(drawing.blocks[item.block].name),
                       item.type, item.handle);
}

// Takes the parts of the file as they stream past: records and entities are
// read and checked one by one; nothing reaches the database.
class DrawingReader : public DocumentParts {
public:
    DrawingReader(Drawing& drawing, const AcDbDatabase& db) : drawing_(drawing), db_(db) {}

    void notAnObject(Json value) override { JsonFields(value, drawing_.file, ""); }

    void topField(const std::string& key, Json value) override
    {
        Json one = Json::object();
        one[key] = std::move(value);
        JsonFields f(one, drawing_.file, "");
        if (key == "format") {
            const std::string format = f.text("format");
            if (format != kFormatName)
                f.fail("format", "must be \"" + std::string(kFormatName) + "\", not \"" + format + "\"");
            sawFormat_ = true;
        } else if (key == "version") {
            const int version = f.integer("version", 1, 1000000);
            if (version != kFormatVersion)
                f.fail("version", "is " + std::to_string(version) + ", but this program reads version " +
                                      std::to_string(kFormatVersion));
            sawVersion_ = true;
        } else if (key == "linetypes" || key == "layers") {
            const Json& list = f.array(key.c_str(), /*required=*/false);
            const RecordKind kind = key == "layers" ? RecordKind::Layer : RecordKind::Linetype;
            for (std::size_t i = 0; i < list.size(); ++i)
                ReadRecord(list[i], i, kind, drawing_, db_);
        } else if (key == "blocks") {
            f.array("blocks", /*required=*/false); // not a list: fails
        } else {
            f.finish();
        }
    }

    void blocksBegin() override {}

    void blockNotAnObject(std::size_t block, Json value) override
    {
        JsonFields(value, drawing_.file, "block " + std::to_string(block + 1));
    }

    void blockField(std::size_t block, const std::string& key, Json value) override
    {
        openBlock(block);
        if (key == "name" && value.is_string())
            blockName_ = WideFromUtf8(value.get<std::string>());
        pending_[key] = std::move(value);
    }

    void entitiesBegin(std::size_t block) override
    {
        openBlock(block);
        pending_["entities"] = Json::array(); // read as they come
    }

    void entity(std::size_t block, std::size_t index, Json value) override
    {
        const std::string where = "entity " + std::to_string(index + 1) + " of block " +
                                  (blockName_ ? Quoted(*blockName_) : std::to_string(block + 1));
        EntityRecord record = ReadEntity(value, drawing_.file, where);
        EntityItem item;
        item.entity = std::move(record.entity);
        item.handle = record.handle;
        item.type = record.type;
        item.extraHandles = record.extraHandles;
        item.block = static_cast<std::uint32_t>(block);
        item.index = static_cast<std::uint32_t>(index);
        item.layer = nameIndex(std::move(record.layer));
        item.linetype = nameIndex(std::move(record.linetype));
        drawing_.entities.push_back(std::move(item));
    }

    void blockEnd(std::size_t block) override
    {
        openBlock(block);
        ReadRecord(pending_, block, RecordKind::Block, drawing_, db_);
        pending_ = Json::object();
        blockName_.reset();
        openBlock_.reset();
    }

    // After the whole file: what must be there, and every entity's layer and
    // linetype.
    void finish()
    {
        Json none = Json::object();
        JsonFields f(none, drawing_.file, "");
        if (!sawFormat_)
            f.text("format");
        if (!sawVersion_)
            f.integer("version", 1, 1000000);
        resolveNames();
    }

private:
    void openBlock(std::size_t block)
    {
        if (openBlock_ != block) {
            openBlock_ = block;
            pending_ = Json::object();
            blockName_.reset();
        }
    }

    std::uint32_t nameIndex(std::wstring name)
    {
        const auto [it, fresh] =
            drawing_.nameIndex.emplace(std::move(name), static_cast<std::uint32_t>(drawing_.names.size()));
        if (fresh)
            drawing_.names.push_back(it->first);
        return it->second;
    }

    // Each name is looked up once; the first entity (in file order) with a
    // name that no record has is reported.
    void resolveNames()
    {
        constexpr auto kUnknown = std::numeric_limits<std::size_t>::max();
        constexpr auto kNotYet = kUnknown - 1;
        std::vector<std::size_t> layers(drawing_.names.size(), kNotYet);
        std::vector<std::size_t> linetypes(drawing_.names.size(), kNotYet);
        auto lookUp = [&](std::vector<std::size_t>& cache, std::uint32_t name, RecordKind kind) {
            if (cache[name] == kNotYet) {
                auto& items = kind == RecordKind::Layer ? drawing_.layers : drawing_.linetypes;
                cache[name] = Resolve(items, kind, drawing_.names[name], db_).value_or(kUnknown);
            }
            return cache[name];
        };
        for (EntityItem& item : drawing_.entities) {
            const std::size_t layer = lookUp(layers, item.layer, RecordKind::Layer);
            if (layer == kUnknown)
                Fail(drawing_.file, EntityWhere(drawing_, item),
                     "field \"layer\": there is no layer " + Quoted(drawing_.names[item.layer]) + " in the drawing");
            const std::size_t linetype = lookUp(linetypes, item.linetype, RecordKind::Linetype);
            if (linetype == kUnknown)
                Fail(drawing_.file, EntityWhere(drawing_, item),
                     "field \"linetype\": there is no linetype " + Quoted(drawing_.names[item.linetype]) +
                         " in the drawing");
            item.layer = static_cast<std::uint32_t>(layer);
            item.linetype = static_cast<std::uint32_t>(linetype);
        }
    }

    Drawing& drawing_;
    const AcDbDatabase& db_;
    bool sawFormat_ = false;
    bool sawVersion_ = false;
    std::optional<std::size_t> openBlock_;
    Json pending_ = Json::object();
    std::optional<std::wstring> blockName_;
};

void ReadDrawing(std::istream& in, Drawing& drawing, const AcDbDatabase& db)
{
    DrawingReader reader(drawing, db);
    ReadDocument(in, drawing.file, reader);
    reader.finish();
}

// One object to create, in creation order.
struct Step {
    Adesk::UInt64 order = 0; // the handle, or above every handle for objects without one
    RecordItem* record = nullptr;
    EntityItem* entity = nullptr;
};

constexpr Adesk::UInt64 kLastHandle = std::numeric_limits<Adesk::UInt64>::max();

std::vector<Step> PlanSteps(Drawing& drawing, const AcDbDatabase& db)
{
    std::vector<Step> withHandle;
    std::vector<Step> withoutHandle;
    auto whereOf = [&](const Step& step) {
        return step.record ? step.record->where : EntityWhere(drawing, *step.entity);
    };
    auto check = [&](std::optional<Adesk::UInt64> handle, const std::string& where) {
        if (handle && *handle < db.nextHandle())
            Fail(drawing.file, where,
                 "field \"handle\": " + HandleText(*handle) +
                     " is taken by the standard records of a new drawing; use handles from " +
                     HandleText(db.nextHandle()) + " up");
    };
    for (auto* table : {&drawing.linetypes, &drawing.layers, &drawing.blocks}) {
        for (RecordItem& item : *table) {
            if (!item.id.isNull())
                continue; // the database has it already
            check(item.handle, item.where);
            (item.handle ? withHandle : withoutHandle).push_back({item.handle.value_or(0), &item, nullptr});
        }
    }
    for (EntityItem& item : drawing.entities) {
        if (item.handle) {
            check(item.handle, EntityWhere(drawing, item));
            if (item.extraHandles > kLastHandle - *item.handle)
                Fail(drawing.file, EntityWhere(drawing, item),
                     "field \"handle\": its " + std::to_string(item.extraHandles) +
                         " vertices take the handles after " + HandleText(*item.handle) +
                         ", and handles end at " + HandleText(kLastHandle));
        }
        const RecordItem& block = drawing.blocks[item.block];
        if (item.handle && block.id.isNull()) {
            if (!block.handle)
                Fail(drawing.file, EntityWhere(drawing, item),
                     "field \"handle\": the block " + Quoted(block.name) +
                         " has no handle, so its entities cannot have one (a block is created before its entities)");
            if (*block.handle > *item.handle)
                Fail(drawing.file, EntityWhere(drawing, item),
                     "field \"handle\": the block " + Quoted(block.name) + " has the higher handle " +
                         HandleText(*block.handle) + "; a block's handle must be below those of its entities");
        }
        (item.handle ? withHandle : withoutHandle).push_back({item.handle.value_or(0), nullptr, &item});
    }
    // Equal handles keep their file order, so the second one is reported.
    std::stable_sort(withHandle.begin(), withHandle.end(),
                     [](const Step& a, const Step& b) { return a.order < b.order; });
    Adesk::UInt64 highest = db.nextHandle() - 1;
    for (std::size_t k = 0; k < withHandle.size(); ++k) {
        const Step& step = withHandle[k];
        if (k > 0 && withHandle[k - 1].order == step.order)
            Fail(drawing.file, whereOf(step),
                 "field \"handle\": " + HandleText(step.order) + " is the handle of " + whereOf(withHandle[k - 1]) +
                     " too; handles must be unique");
        const Adesk::UInt64 extra = step.entity ? step.entity->extraHandles : 0;
        highest = std::max(highest, step.order + extra);
    }
    // Objects without a handle get the handles above the highest one.
    for (const Step& step : withoutHandle) {
        const Adesk::UInt64 need = 1 + (step.entity ? step.entity->extraHandles : 0);
        if (need > kLastHandle - highest)
            Fail(drawing.file, whereOf(step),
                 "has no handle, and none is left for it: objects without a handle take the handles above " +
                     HandleText(highest) + ", and handles end at " + HandleText(kLastHandle));
        highest += need;
    }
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

    std::string whereOf(const RecordItem& item) const { return item.where; }
    std::string whereOf(const EntityItem& item) const { return EntityWhere(drawing_, item); }

    template <typename Item>
    void claimHandle(const std::optional<Adesk::UInt64>& handle, const Item& item)
    {
        if (handle && db_.setNextHandle(*handle) != Acad::eOk)
            fail(whereOf(item), "field \"handle\": " + HandleText(*handle) +
                                    " is already taken (a 2D polyline takes the handles after its own for its vertices)");
    }

    template <typename Item>
    void checkHandle(const std::optional<Adesk::UInt64>& handle, AcDbObjectId id, const Item& item)
    {
        if (handle && id.handle().value() != *handle)
            fail(whereOf(item), "field \"handle\": the drawing gave the object handle " +
                                    HandleText(id.handle().value()) + " instead of " + HandleText(*handle));
    }

    void createRecord(RecordItem& item)
    {
        claimHandle(item.handle, item);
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
        checkHandle(item.handle, item.id, item);
    }

    AcDbObjectId layerOf(const EntityItem& item) const { return drawing_.layers[item.layer].id; }
    AcDbObjectId linetypeOf(const EntityItem& item) const { return drawing_.linetypes[item.linetype].id; }

    // Appends the entity to its block; false when its layer or linetype does
    // not exist yet and must be set later.
    bool appendEntity(EntityItem& item)
    {
        const RecordItem& blockItem = drawing_.blocks[item.block];
        if (blockItem.id.isNull())
            fail(EntityWhere(drawing_, item), "its block " + Quoted(blockItem.name) + " does not exist yet");
        const AcDbObjectId layer = layerOf(item);
        const AcDbObjectId linetype = linetypeOf(item);
        AcDbEntity& entity = *item.entity;
        if (!layer.isNull())
            entity.setLayer(layer);
        if (!linetype.isNull())
            entity.setLinetype(linetype);

        claimHandle(item.handle, item);
        AcDbBlockTableRecord* block = nullptr;
        Acad::ErrorStatus es = acdbOpenObject(block, blockItem.id, AcDb::kForWrite);
        if (es != Acad::eOk)
            fail(EntityWhere(drawing_, item), "its block " + Quoted(blockItem.name) + " could not be opened (status " +
                                        std::to_string(es) + ")");
        es = block->appendAcDbEntity(item.id, &entity);
        block->close();
        if (es != Acad::eOk)
            fail(EntityWhere(drawing_, item), "the drawing refused the entity (status " + std::to_string(es) + ")");
        item.entity.release()->close(); // the database owns it now
        checkHandle(item.handle, item.id, item);
        return !layer.isNull() && !linetype.isNull();
    }

    void setLayerAndLinetype(EntityItem& item)
    {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, item.id, AcDb::kForWrite) != Acad::eOk)
            fail(EntityWhere(drawing_, item), "could not be opened to set its layer and linetype");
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

void LoadDrawingFromStream(std::istream& in, const std::string& name, AcDbDatabase& db)
{
    Drawing drawing;
    drawing.file = name;
    ReadDrawing(in, drawing, db);
    AcAxDocLock lock(&db);
    if (lock.lockStatus() != Acad::eOk)
        Fail(name, "", "the drawing's document lock was refused");
    Builder(drawing, db).run();
}

} // namespace

void LoadDrawingFromText(const std::string& text, const std::string& name, AcDbDatabase& db)
{
    std::istringstream in(text);
    LoadDrawingFromStream(in, name, db);
}

void LoadDrawing(const std::filesystem::path& path, AcDbDatabase& db)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        Fail(FileName(path), "", "is a folder, not a drawing file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(FileName(path), "", "cannot be opened for reading");
    LoadDrawingFromStream(in, FileName(path), db);
    if (in.bad())
        Fail(FileName(path), "", "could not be read");
}
