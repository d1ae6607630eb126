// The vocabulary of the drawing file shared by its reader and its writer:
// the format's name and version, entity type names, and the text forms of
// handles, colours, lineweights and 2D polyline and vertex types.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/acad_status.h"
#include "host/db_entity.h"

namespace drawing {

constexpr const char* kFormatName = "corvane-drawing";
constexpr int kFormatVersion = 1;

// Entity types, as the "type" field names them.
namespace EntityTypeName {
constexpr const char* kLine = "line";
constexpr const char* kArc = "arc";
constexpr const char* kCircle = "circle";
constexpr const char* kLwPolyline = "lwpolyline";
constexpr const char* kDerivedLwPolyline = "derived-lwpolyline";
constexpr const char* kPolyline2d = "polyline2d";
constexpr const char* kPolyline3d = "polyline3d";
constexpr const char* kSpline = "spline";
constexpr const char* kEllipse = "ellipse";
constexpr const char* kText = "text";
} // namespace EntityTypeName

// Handles are written as upper-case hexadecimal texts, as drawings show them.
std::string HandleText(Adesk::UInt64 handle);
// The handle of a hexadecimal text (1 to 16 digits, either case, not zero).
std::optional<Adesk::UInt64> ParseHandle(const std::string& text);

// A colour is "ByLayer", "ByBlock", an index 1..255 or a true colour "#RRGGBB":
// written as the index when it is one, else as the text.
struct ColorText {
    std::optional<int> index;
    std::string name;
};
ColorText ColorToText(const AcCmColor& color);
// Nothing when the value is none of those forms.
std::optional<AcCmColor> ColorFromJson(const nlohmann::json& value);

// A lineweight is "ByLayer", "ByBlock", "Default" or one of the standard
// weights in hundredths of a millimetre (0, 5, 9, ... 211).
// The name of a special lineweight; nullptr for a standard one, written as its number.
const char* LineWeightName(AcDb::LineWeight weight);
std::optional<AcDb::LineWeight> LineWeightFromJson(const nlohmann::json& value);

const char* VertexTypeName(AcDb::Vertex2dType type);
std::optional<AcDb::Vertex2dType> VertexTypeFromName(const std::string& name);
const char* PolyTypeName(AcDb::Poly2dType type);
std::optional<AcDb::Poly2dType> PolyTypeFromName(const std::string& name);

} // namespace drawing
