// Saving a drawing file: the tables, then every block with its entities in
// drawing order, written to the file as they come (no tree of the document
// is made, so the memory a save takes does not grow with the drawing). Each
// object is opened for read while it is written; erased objects are left out.
#include <fstream>
#include <sstream>

#include "drawing/drawing_file.h"
#include "drawing_format.h"
#include "entity_write.h"
#include "host/db_symbols.h"
#include "json_fields.h"
#include "json_writer.h"
#include "drawing/utf8_text.h"

using namespace drawing;

namespace {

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

void WriteTable(const Target& target, const std::vector<AcDbObjectId>& ids, bool isLayer, RecordNames& names,
                JsonWriter& w)
{
    w.beginArray();
    for (const AcDbObjectId id : ids) {
        if (id.isErased())
            continue;
        w.beginObject();
        if (isLayer) {
            OpenForRead<AcDbLayerTableRecord> layer(id);
            if (!layer.get())
                target.fail("layer with handle " + HandleOf(id) + " could not be opened");
            w.field("name", Utf8FromWide(layer->name()));
            w.field("handle", HandleOf(id));
            w.field("frozen", layer->isFrozen());
            w.field("locked", layer->isLocked());
            w.field("off", layer->isOff());
            names[id] = Utf8FromWide(layer->name());
        } else {
            OpenForRead<AcDbSymbolTableRecord> linetype(id);
            if (!linetype.get())
                target.fail("linetype with handle " + HandleOf(id) + " could not be opened");
            w.field("name", Utf8FromWide(linetype->name()));
            w.field("handle", HandleOf(id));
            names[id] = Utf8FromWide(linetype->name());
        }
        w.endObject();
    }
    w.endArray();
}

void WriteBlock(const Target& target, AcDbObjectId id, const RecordNames& names, JsonWriter& w)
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
    w.beginObject();
    w.field("name", Utf8FromWide(name));
    w.field("handle", HandleOf(id));
    w.key("entities");
    w.beginArray();
    for (const AcDbObjectId entityId : entityIds) {
        if (entityId.isErased())
            continue;
        OpenForRead<AcDbEntity> entity(entityId);
        if (!entity.get())
            target.fail("entity with handle " + HandleOf(entityId) + " could not be opened");
        if (!WriteEntity(*entity.get(), names, w))
            target.fail("entity with handle " + HandleOf(entityId) + " of class " +
                        Utf8FromWide(entity->isA()->name()) + " cannot be written in the drawing format");
        if (!w.good())
            target.fail("could not be written completely");
    }
    w.endArray();
    w.endObject();
}

// Writes the whole drawing to out, entity by entity.
void WriteDrawing(const AcDbDatabase& db, const Target& target, std::ostream& out)
{
    JsonWriter w(out);
    RecordNames names;
    w.beginObject();
    w.field("format", kFormatName);
    w.field("version", kFormatVersion);
    w.key("linetypes");
    WriteTable(target, db.linetypeIds(), /*isLayer=*/false, names, w);
    w.key("layers");
    WriteTable(target, db.layerIds(), /*isLayer=*/true, names, w);
    w.key("blocks");
    w.beginArray();
    for (const AcDbObjectId id : db.blockIds())
        if (!id.isErased())
            WriteBlock(target, id, names, w);
    w.endArray();
    w.endObject();
    if (!w.flush())
        target.fail("could not be written completely");
}

} // namespace

std::string SaveDrawingToText(const AcDbDatabase& db)
{
    std::ostringstream out;
    WriteDrawing(db, Target{"the drawing"}, out);
    return out.str();
}

// The file is written under a name of its own beside the target and takes
// the target's name only once it is complete, so that a save that fails
// half-way leaves neither a cut file nor a lost earlier one.
void SaveDrawing(const AcDbDatabase& db, const std::filesystem::path& path)
{
    const Target target{path.u8string()};
    std::filesystem::path part = path;
    part += ".part";
    try {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out)
            target.fail("cannot be opened for writing");
        WriteDrawing(db, target, out);
        out.close();
        if (!out)
            target.fail("could not be written completely");
        std::error_code error;
        std::filesystem::rename(part, path, error);
        if (error)
            target.fail("could not be written (" + error.message() + ")");
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        throw;
    }
}
