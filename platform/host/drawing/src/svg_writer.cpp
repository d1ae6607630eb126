// SVG pictures of model space. Coordinates are mapped to pixels here (y
// flipped, drawing fitted and centred), so that strokes and dots keep their
// pixel sizes whatever the drawing's scale.
#include "drawing/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>

#include "drawing/drawing_file.h"
#include "drawing_format.h"
#include "entity_outline.h"
#include "host/db_curves.h"
#include "host/db_symbols.h"
#include "json_fields.h"
#include "drawing/utf8_text.h"

using namespace drawing;

namespace {

// Strong colours for pieces, far apart in hue so that neighbours differ.
constexpr const char* kPieceColors[] = {"#E6194B", "#3CB44B", "#4363D8", "#F58231",
                                        "#911EB4", "#00A3A3", "#F032E6", "#9A6324"};
// For entities that are not pieces, used only when options.firstPieceHandle is set; without it
// each entity keeps its own colour.
constexpr const char* kUntouchedColor = "#B4B4B4";
constexpr const char* kHiddenLayerDash = "6 4";
constexpr double kPieceEndDotRadius = 3.0;
constexpr double kTitleSize = 16.0;

// One entity reduced to what the picture needs, still in drawing coordinates, because the scale is
// known only once all shapes have been collected.
struct Shape {
    std::string handle;
    std::vector<std::vector<AcGePoint2d>> runs;
    bool isText = false;
    AcGePoint2d textPosition;
    double textHeight = 0.0;
    std::string text;
    std::string color;
    bool hiddenLayer = false;
    bool piece = false;
};

// The host's colour of an entity. By layer and by block give black (this
// host's layers carry no colour), and so does index 7, which is white on a
// dark screen but black on paper, as the picture is.
std::string ColorText(const AcCmColor& color)
{
    // Black is the result whenever the condition below does not hold.
    unsigned red = 0, green = 0, blue = 0;
    const bool indexed = color.colorMethod() == AcCmColor::kByACI && color.colorIndex() != 7;
    if (color.isByColor() || indexed) {
        red = color.red();
        green = color.green();
        blue = color.blue();
    }
    // Seven characters and the terminating zero: red 255, green 128, blue 0 gives "#FF8000".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", red, green, blue);
    return buffer;
}

std::string XmlEscaped(const std::string& text)
{
    // Going through the input once and appending to a separate string keeps the ampersands of the
    // escapes themselves from being escaped again.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Whether entities on the layer would be hidden in the editor (frozen or off).
class LayerStates {
public:
    bool hidden(AcDbObjectId layerId)
    {
        // Each layer is opened at most once; its answer is kept as long as this object lives, so a
        // later change to the layer is not seen.
        const auto found = hidden_.find(layerId);
        if (found != hidden_.end())
            return found->second;
        // A null id or a layer that cannot be opened counts as visible, and that answer is kept
        // too.
        bool isHidden = false;
        AcDbLayerTableRecord* layer = nullptr;
        if (!layerId.isNull() && acdbOpenObject(layer, layerId, AcDb::kForRead) == Acad::eOk) {
            isHidden = layer->isFrozen() || layer->isOff();
            layer->close();
        }
        hidden_[layerId] = isHidden;
        return isHidden;
    }

private:
    std::map<AcDbObjectId, bool> hidden_;
};

// Shapes come in the order of the record's list, which becomes the order of painting. Entities
// that are erased, cannot be opened, or have neither text nor outline are left out without an
// error.
std::vector<Shape> CollectShapes(const AcDbDatabase& db, const SvgOptions& options)
{
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead) == Acad::eOk) {
        ids = space->entityIds();
        space->close();
    }
    LayerStates layers;
    std::vector<Shape> shapes;
    for (const AcDbObjectId id : ids) {
        AcDbEntity* entity = nullptr;
        if (id.isErased() || acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
            continue;
        Shape shape;
        shape.handle = HandleText(id.handle().value());
        shape.color = ColorText(entity->color());
        shape.hiddenLayer = layers.hidden(entity->layerId());
        // Handles compare as numbers: with a first piece handle of 0x50, 0x4F is untouched and
        // 0x50 is a piece. Without that option no shape is a piece.
        shape.piece = options.firstPieceHandle && id.handle().value() >= *options.firstPieceHandle;
        if (entity->isKindOf(AcDbText::desc())) {
            const auto* text = static_cast<const AcDbText*>(entity);
            shape.isText = true;
            shape.textPosition = text->position().convert2d();
            shape.textHeight = text->height();
            shape.text = Utf8FromWide(text->textString());
        }
        for (const auto& run : EntityOutline(*entity)) {
            std::vector<AcGePoint2d> flat;
            flat.reserve(run.size());
            for (const AcGePoint3d& p : run)
                flat.push_back(p.convert2d());
            shape.runs.push_back(std::move(flat));
        }
        // From here on only the shape's own copies are used, so the entity need not stay open
        // while the picture is made.
        entity->close();
        if (shape.isText || !shape.runs.empty())
            shapes.push_back(std::move(shape));
    }
    return shapes;
}

// One scale serves both axes, so proportions are kept. The offsets are pixels from the left and
// bottom edges to the drawing's lower left corner; y() subtracts from the height because SVG
// counts y downwards.
struct View {
    double minX = 0, minY = 0, scale = 1, offsetX = 0, offsetY = 0;
    int height = 0;
    double x(double wx) const { return offsetX + (wx - minX) * scale; }
    double y(double wy) const { return height - (offsetY + (wy - minY) * scale); }
};

// Takes the largest scale at which the extent of all shapes fits inside the margins, and centres
// what room is left. A 200 by 50 drawing in a 1000 by 800 picture with margin 50 has room for 900
// by 700: the scale is min(4.5, 14) = 4.5, offsetX is 50 and offsetY is 50 + (700 - 225) / 2 =
// 287.5.
View FitView(const std::vector<Shape>& shapes, const SvgOptions& options)
{
    // The limits start inside out, so the first point taken sets all four; with no point at all
    // minX stays above maxX.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    auto take = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const Shape& s : shapes) {
        for (const auto& run : s.runs)
            for (const AcGePoint2d& p : run)
                take(p.x, p.y);
        if (s.isText) {
            take(s.textPosition.x, s.textPosition.y);
            take(s.textPosition.x, s.textPosition.y + s.textHeight);
        }
    }
    View view;
    view.height = options.height;
    if (!(minX <= maxX)) // nothing drawn
        return view;
    const double spanX = maxX - minX, spanY = maxY - minY;
    // At least one pixel of room, so that margins wider than the picture cannot make the scale
    // zero or negative.
    const double roomX = std::max(1, options.width - 2 * options.margin);
    const double roomY = std::max(1, options.height - 2 * options.margin);
    // A drawing that is one point, or one straight line along an axis, has
    // no extent in one direction or both: fit the direction it has.
    const double inf = std::numeric_limits<double>::infinity();
    view.scale = std::min(spanX > 0.0 ? roomX / spanX : inf, spanY > 0.0 ? roomY / spanY : inf);
    // Both spans are zero. A finite scale is needed because zero times infinity is not a number;
    // with 1 the point lands in the middle of the room.
    if (view.scale == inf)
        view.scale = 1.0;
    view.minX = minX;
    view.minY = minY;
    view.offsetX = options.margin + (roomX - spanX * view.scale) / 2.0;
    view.offsetY = options.margin + (roomY - spanY * view.scale) / 2.0;
    return view;
}

void AppendNumber(std::string& out, double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    out += buffer;
}

} // namespace

// SVG paints later elements over earlier ones, so the order here matters: white background,
// shapes, end dots, title.
std::string MakeSvg(const AcDbDatabase& db, const SvgOptions& options)
{
    const std::vector<Shape> shapes = CollectShapes(db, options);
    const View view = FitView(shapes, options);
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(options.width) + "\" height=\"" +
           std::to_string(options.height) + "\" viewBox=\"0 0 " + std::to_string(options.width) + " " +
           std::to_string(options.height) + "\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    std::size_t pieceNumber = 0;
    // Gathered apart and appended after the last shape, so that no stroke covers a dot.
    std::string dots;
    for (const Shape& s : shapes) {
        // The number moves on only for pieces, so successive pieces get successive colours even
        // with other entities between them; the ninth piece starts again with the first of the
        // eight colours.
        const std::string color =
            s.piece ? kPieceColors[pieceNumber++ % std::size(kPieceColors)] : options.firstPieceHandle ? kUntouchedColor : s.color;
        if (s.isText) {
            // The letter in front is needed because an XML id may not begin with a digit, as the
            // text of a handle may.
            out += "<text id=\"h" + s.handle + "\" x=\"";
            AppendNumber(out, view.x(s.textPosition.x));
            out += "\" y=\"";
            AppendNumber(out, view.y(s.textPosition.y));
            out += "\" font-family=\"sans-serif\" font-size=\"";
            // Tiny texts are raised to one pixel: height 2.5 at scale 0.1 would be 0.25 and is
            // written as 1.00.
            AppendNumber(out, std::max(1.0, s.textHeight * view.scale));
            out += "\" fill=\"" + color + "\">" + XmlEscaped(s.text) + "</text>\n";
            // Any runs of a text are not drawn, though FitView counted them in the extent.
            continue;
        }
        out += "<path id=\"h" + s.handle + "\" d=\"";
        // All runs go into one path element, so an entity keeps a single id. Each run starts its
        // own subpath with M, as in "M1.00 2.00 L3.00 4.00 M5.00 6.00 L7.00 8.00", so no line
        // joins one run to the next.
        for (const auto& run : s.runs) {
            for (std::size_t i = 0; i < run.size(); ++i) {
                out += i == 0 ? "M" : " L";
                AppendNumber(out, view.x(run[i].x));
                out += ' ';
                AppendNumber(out, view.y(run[i].y));
            }
            out += ' ';
            if (s.piece) {
                // Each run is marked at both ends, which shows where a piece begins and stops; a
                // run that ends where it began gets two dots on one spot.
                for (const AcGePoint2d& end : {run.front(), run.back()}) {
                    dots += "<circle cx=\"";
                    AppendNumber(dots, view.x(end.x));
                    dots += "\" cy=\"";
                    AppendNumber(dots, view.y(end.y));
                    dots += "\" r=\"";
                    AppendNumber(dots, kPieceEndDotRadius);
                    dots += "\" fill=\"" + color + "\"/>\n";
                }
            }
        }
        // Removes the blank after the last run. Shapes with neither text nor runs were not
        // collected, so a run has been written by now.
        out.pop_back();
        out += "\" fill=\"none\" stroke=\"" + color + "\" stroke-width=\"";
        AppendNumber(out, options.strokeWidth);
        out += "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        // Entities on frozen or switched-off layers are drawn all the same, only dashed.
        if (s.hiddenLayer)
            out += std::string(" stroke-dasharray=\"") + kHiddenLayerDash + "\"";
        out += "/>\n";
    }
    out += dots;
    if (!options.title.empty()) {
        out += "<text x=\"" + std::to_string(options.margin / 2) + "\" y=\"";
        // The y of an SVG text is its baseline, so the letter size is added to bring the title
        // down into the picture: margin 20 gives 10 + 16 = 26.
        AppendNumber(out, options.margin / 2.0 + kTitleSize);
        out += "\" font-family=\"sans-serif\" font-size=\"";
        AppendNumber(out, kTitleSize);
        out += "\" fill=\"#333333\">" + XmlEscaped(options.title) + "</text>\n";
    }
    out += "</svg>\n";
    return out;
}

void WriteSvg(const AcDbDatabase& db, const std::filesystem::path& path, const SvgOptions& options)
{
    // Made before the file is opened, because opening empties an existing file; an exception while
    // making the picture leaves the old one in place.
    const std::string svg = MakeSvg(db, options);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        Fail(path.u8string(), "", "cannot be opened for writing");
    out << svg;
    // Buffered text may fail only when it is really written, for instance on a full disk, so it is
    // flushed before the state is checked.
    out.flush();
    if (!out)
        Fail(path.u8string(), "", "could not be written completely");
}
