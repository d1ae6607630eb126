// Pictures of a drawing: the entities of model space as an SVG image, seen
// from above (projected on the XY plane, y up) and fitted to the picture.
//
// Curves are drawn as finely sampled paths, one path per entity, in drawing
// order; texts as SVG text. Entities on frozen or off layers are drawn dashed
// (they would be hidden in the editor, but a picture of a break should show
// what the break left alone). Not drawn: named blocks (nothing inserts them),
// linetype patterns and widths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class AcDbDatabase;

struct SvgOptions {
    // Size of the picture in pixels; the drawing is fitted inside, keeping its
    // proportions, with margin pixels left free on every side.
    int width = 1000;
    int height = 750;
    int margin = 24;
    // Stroke width of the curves, in pixels.
    double strokeWidth = 2.0;
    // When set, the entities whose handle is at least this value are pieces
    // made by a break: each is drawn in the next colour of a cycle of strong
    // colours, so that neighbouring pieces of one curve differ and every
    // break point shows, with a dot at each end; every other entity is drawn
    // in light grey. When not set, entities are drawn in their own colours.
    std::optional<std::uint64_t> firstPieceHandle;
    // A caption written in the picture's top left corner (UTF-8); none when empty.
    std::string title;
};

// The picture as the text of an SVG file.
std::string MakeSvg(const AcDbDatabase& db, const SvgOptions& options = {});
// Writes the picture to path; throws DrawingError (drawing_file.h) when the
// file cannot be written.
void WriteSvg(const AcDbDatabase& db, const std::filesystem::path& path, const SvgOptions& options = {});
