// Saving a drawing file: the tables, then every block with its entities in
// drawing order. Each object is opened for read while it is written; erased
// objects are left out.
#include <fstream>

#include "drawing/drawing_file.h"
#include "drawing_format.h"
#include "entity_write.h"
#include "host/db_symbols.h"
#include "json_fields.h"
#include "drawing/utf8_text.h"

using namespace drawing;

namespace {

using OJson = nlohmann::ordered_json;

// Opens a record for read for the length of one scope.
template <typename T>
class OpenForRead {
public:
    explicit OpenForRead(AcDbObjectId id)
    {
        if (acdbOpenObject(object_, id, AcDb::kForRead) != Acad::eOk)
            object_ = nullptr;
    }
    ~OpenForRead()
    {
        if (object_)
            object_->close();
    }
    OpenForRead(const OpenForRead&) = delete;
    OpenForRead& operator=(const OpenForRead&) = delete;
    T* get() const { return object_; }
    T* operator->() const { return object_; }

private:
    T* object_ = nullptr;
};

std::string HandleOf(AcDbObjectId id) { return HandleText(id.handle().value()); }

// Where the drawing is being written, for messages.
struct Target {
    std::string name;
    [[noreturn]] void fail(const std::string& problem) const { Fail(name, "", problem); }
};

OJson WriteTable(const Target& target, const std::vector<AcDbObjectId>& ids, bool isLayer, RecordNames& names)
{
    OJson table = OJson::array();
    for (const AcDbObjectId id : ids) {
        if (id.isErased())
            continue;
        OJson r;
        if (isLayer) {
            OpenForRead<AcDbLayerTableRecord> layer(id);
            if (!layer.get())
                target.fail("layer with handle " + HandleOf(id) + " could not be opened");
            r["name"] = Utf8FromWide(layer->name());
            r["handle"] = HandleOf(id);
            r["frozen"] = layer->isFrozen();
            r["locked"] = layer->isLocked();
            r["off"] = layer->isOff();
            names[id] = layer->name();
        } else {
            OpenForRead<AcDbSymbolTableRecord> linetype(id);
            if (!linetype.get())
                target.fail("linetype with handle " + HandleOf(id) + " could not be opened");
            r["name"] = Utf8FromWide(linetype->name());
            r["handle"] = HandleOf(id);
            names[id] = linetype->name();
        }
        table.push_back(r);
    }
    return table;
}

OJson WriteBlock(const Target& target, AcDbObjectId id, const RecordNames& names)
{
    std::wstring name;
    std::vector<AcDbObjectId> entityIds;
    {
        OpenForRead<AcDbBlockTableRecord> block(id);
        if (!block.get())
            target.fail("block with handle " + HandleOf(id) + " could not be opened");
        name = block->name();
        entityIds = block->entityIds();
    }
    OJson entities = OJson::array();
    for (const AcDbObjectId entityId : entityIds) {
        if (entityId.isErased())
            continue;
        OpenForRead<AcDbEntity> entity(entityId);
        if (!entity.get())
            target.fail("entity with handle " + HandleOf(entityId) + " could not be opened");
        auto record = WriteEntity(*entity.get(), names);
        if (!record)
            target.fail("entity with handle " + HandleOf(entityId) + " of class " +
                     Utf8FromWide(entity->isA()->name()) + " cannot be written in the drawing format");
        entities.push_back(std::move(*record));
    }
    OJson r;
    r["name"] = Utf8FromWide(name);
    r["handle"] = HandleOf(id);
    r["entities"] = std::move(entities);
    return r;
}

std::string DrawingText(const AcDbDatabase& db, const Target& target)
{
    RecordNames names;
    OJson top;
    top["format"] = kFormatName;
    top["version"] = kFormatVersion;
    top["linetypes"] = WriteTable(target, db.linetypeIds(), /*isLayer=*/false, names);
    top["layers"] = WriteTable(target, db.layerIds(), /*isLayer=*/true, names);
    OJson blocks = OJson::array();
    for (const AcDbObjectId id : db.blockIds())
        if (!id.isErased())
            blocks.push_back(WriteBlock(target, id, names));
    top["blocks"] = std::move(blocks);
    return top.dump(2) + "\n";
}

} // namespace

std::string SaveDrawingToText(const AcDbDatabase& db) { return DrawingText(db, Target{"the drawing"}); }

void SaveDrawing(const AcDbDatabase& db, const std::filesystem::path& path)
{
    const std::string text = DrawingText(db, Target{path.u8string()});
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        Fail(path.u8string(), "", "cannot be opened for writing");
    out << text;
    out.flush();
    if (!out)
        Fail(path.u8string(), "", "could not be written completely");
}
