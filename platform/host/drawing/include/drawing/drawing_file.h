// The test host's drawing file: a drawing database written as JSON and read
// back (the format is described in docs/drawing-format.md).
//
// What a file carries: linetypes; layers with their frozen, locked and off
// states; blocks (model space, paper space and named blocks) with their
// entities in drawing order; every entity's handle, layer, linetype, colour
// (index or true colour), lineweight and linetype scale; the geometry of lines,
// arcs, circles, lightweight polylines, 2D polylines with typed vertices,
// splines (fit or NURBS data), 3D polylines, ellipses and texts; the thickness
// of the classes that have one. Erased objects are not written.
//
// Not here: drawing the file (svg_writer.h), block references, dimensions and
// anything else the test host has no class for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

class AcDbDatabase;

// A drawing that could not be read or written. The message names the file
// and, for bad content, the record or entity and its field, so that it can be
// shown to a user as it is.
class DrawingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the drawing file into db, which should be a new database (one that
// holds only its standard records: model space, paper space, layer "0" and the
// linetypes "ByLayer", "ByBlock" and "Continuous"). Records of the file with
// those names update the standard ones. Objects keep the handles that the file
// gives them, so that a handle read in the file names the same entity in db;
// objects without a handle get new ones above every handle of the file.
//
// Throws DrawingError for a file that cannot be read or whose content is not
// a valid drawing; all content is checked before db is changed, but a handle
// clash found while building can leave db partly filled (discard it then).
// Takes db's document lock while it fills db.
void LoadDrawing(const std::filesystem::path& path, AcDbDatabase& db);
// The same from the text of a file; name stands for the file in messages.
void LoadDrawingFromText(const std::string& text, const std::string& name, AcDbDatabase& db);

// Writes db as a drawing file (UTF-8 JSON). Opens each object for read while
// it is written, so no object of db may be open for write meanwhile. Throws
// DrawingError when the file cannot be written or db holds an entity of a
// class that the format does not know.
void SaveDrawing(const AcDbDatabase& db, const std::filesystem::path& path);
std::string SaveDrawingToText(const AcDbDatabase& db);

// The handle that a drawing file writes as the hexadecimal text ("2A", either
// case, not zero); nothing for any other text.
std::optional<std::uint64_t> ParseHandleText(const std::string& text);
