// Text forms of the drawing file's handles, colours, lineweights and types.
#include "drawing_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "drawing/drawing_file.h"

namespace drawing {
namespace {

// Converts handles, colours, lineweights and 2D vertex and polyline types to the text or JSON
// forms of the drawing file and back. Nothing here keeps state, so the functions can be called in
// any order. The readers return nullopt for input they do not recognise and leave the error
// message to the caller, while the two type writers fall back to a plain name. Each pair of type
// functions searches one table, so a new row serves both directions.
constexpr AcDb::LineWeight kStandardWeights[] = {
    AcDb::kLnWt000, AcDb::kLnWt005, AcDb::kLnWt009, AcDb::kLnWt013, AcDb::kLnWt015, AcDb::kLnWt018,
    AcDb::kLnWt020, AcDb::kLnWt025, AcDb::kLnWt030, AcDb::kLnWt035, AcDb::kLnWt040, AcDb::kLnWt050,
    AcDb::kLnWt053, AcDb::kLnWt060, AcDb::kLnWt070, AcDb::kLnWt080, AcDb::kLnWt090, AcDb::kLnWt100,
    AcDb::kLnWt106, AcDb::kLnWt120, AcDb::kLnWt140, AcDb::kLnWt158, AcDb::kLnWt200, AcDb::kLnWt211,
};

// Both values lie outside the 1..255 that ColorFromJson takes as numbers, so a file can give them
// only by name.
constexpr Adesk::UInt16 kIndexByBlock = 0;
constexpr Adesk::UInt16 kIndexByLayer = 256;

struct VertexTypeEntry {
    AcDb::Vertex2dType type;
    const char* name;
};
constexpr VertexTypeEntry kVertexTypes[] = {
    {AcDb::k2dVertex, "vertex"},
    {AcDb::k2dSplineCtlVertex, "splineControl"},
    {AcDb::k2dSplineFitVertex, "splineFit"},
    {AcDb::k2dCurveFitVertex, "curveFit"},
};

struct PolyTypeEntry {
    AcDb::Poly2dType type;
    const char* name;
};
constexpr PolyTypeEntry kPolyTypes[] = {
    {AcDb::k2dSimplePoly, "simple"},
    {AcDb::k2dFitCurvePoly, "fitCurve"},
    {AcDb::k2dQuadSplinePoly, "quadSpline"},
    {AcDb::k2dCubicSplinePoly, "cubicSpline"},
};

// Returns 0..15, or -1 for a character that is no hexadecimal digit; handles and "#RRGGBB" colours
// share it.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

} // namespace

std::string HandleText(Adesk::UInt64 handle)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(handle));
    return buffer;
}

std::optional<Adesk::UInt64> ParseHandle(const std::string& text)
{
    constexpr std::size_t kMostDigits = 16;
    // Sixteen digits fill 64 bits exactly, so the shift below cannot lose any. Leading zeros count
    // towards the limit.
    if (text.empty() || text.size() > kMostDigits)
        return std::nullopt;
    Adesk::UInt64 value = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // "2A" gives 2, then 2 * 16 + 10 = 42.
        value = (value << 4) | static_cast<Adesk::UInt64>(digit);
    }
    if (value == 0)
        return std::nullopt;
    return value;
}

ColorText ColorToText(const AcCmColor& color)
{
    // Only the by-colour, by-layer and by-block methods are settled here. The rest are judged by
    // index, so an ACI colour with index 256 still becomes "ByLayer".
    switch (color.colorMethod()) {
    case AcCmColor::kByLayer:
        return {std::nullopt, "ByLayer"};
    case AcCmColor::kByBlock:
        return {std::nullopt, "ByBlock"};
    case AcCmColor::kByColor: {
        // Exactly "#", six digits and the terminator. Zero padding keeps the length fixed, as
        // ColorFromJson requires: 255, 128, 0 gives "#FF8000".
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", color.red(), color.green(), color.blue());
        return {std::nullopt, buffer};
    }
    case AcCmColor::kByACI:
        break;
    }
    const Adesk::UInt16 index = color.colorIndex();
    if (index == kIndexByLayer)
        return {std::nullopt, "ByLayer"};
    if (index == kIndexByBlock)
        return {std::nullopt, "ByBlock"};
    return {static_cast<int>(index), {}};
}

std::optional<AcCmColor> ColorFromJson(const nlohmann::json& value)
{
    AcCmColor color;
    if (value.is_number_integer()) {
        const auto index = value.get<long long>();
        // Checked before the cast to 16 bits, which would otherwise turn 65543 into the valid
        // index 7.
        if (index < 1 || index > 255)
            return std::nullopt;
        color.setColorIndex(static_cast<Adesk::UInt16>(index));
        return color;
    }
    if (!value.is_string())
        return std::nullopt;
    const std::string text = value.get<std::string>();
    if (text == "ByLayer") {
        color.setColorIndex(kIndexByLayer);
        return color;
    }
    if (text == "ByBlock") {
        color.setColorIndex(kIndexByBlock);
        return color;
    }
    // The exact length keeps the indices 1 to 6 below within the text.
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
        // Channel k takes characters 1 + 2k and 2 + 2k, so green is at 3 and 4; "80" gives 8 * 16
        // + 0 = 128.
        const int high = HexDigit(text[1 + 2 * k]);
        const int low = HexDigit(text[2 + 2 * k]);
        if (high < 0 || low < 0)
            return std::nullopt;
        rgb[k] = high * 16 + low;
    }
    color.setRGB(static_cast<Adesk::UInt8>(rgb[0]), static_cast<Adesk::UInt8>(rgb[1]),
                 static_cast<Adesk::UInt8>(rgb[2]));
    return color;
}

const char* LineWeightName(AcDb::LineWeight weight)
{
    switch (weight) {
    case AcDb::kLnWtByLayer:
        return "ByLayer";
    case AcDb::kLnWtByBlock:
        return "ByBlock";
    case AcDb::kLnWtByLwDefault:
        return "Default";
    default:
        return nullptr;
    }
}

std::optional<AcDb::LineWeight> LineWeightFromJson(const nlohmann::json& value)
{
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text == "ByLayer")
            return AcDb::kLnWtByLayer;
        if (text == "ByBlock")
            return AcDb::kLnWtByBlock;
        if (text == "Default")
            return AcDb::kLnWtByLwDefault;
        return std::nullopt;
    }
    if (!value.is_number_integer())
        return std::nullopt;
    const auto number = value.get<long long>();
    // Compares as long long, so an out-of-range number is never cast to the enum. Only exact
    // matches count: 25 is accepted, 26 is refused and not rounded.
    const auto found = std::find_if(std::begin(kStandardWeights), std::end(kStandardWeights),
                                    [number](AcDb::LineWeight w) { return w == number; });
    if (found == std::end(kStandardWeights))
        return std::nullopt;
    return *found;
}

const char* VertexTypeName(AcDb::Vertex2dType type)
{
    for (const auto& entry : kVertexTypes)
        if (entry.type == type)
            return entry.name;
    // A type outside the table is written as "vertex" and so reads back as k2dVertex.
    return "vertex";
}

std::optional<AcDb::Vertex2dType> VertexTypeFromName(const std::string& name)
{
    // Names must match exactly, including case; unlike the writer, there is no fallback.
    for (const auto& entry : kVertexTypes)
        if (name == entry.name)
            return entry.type;
    return std::nullopt;
}

const char* PolyTypeName(AcDb::Poly2dType type)
{
    for (const auto& entry : kPolyTypes)
        if (entry.type == type)
            return entry.name;
    // As with vertices, an unlisted type is written under the plain name and reads back as
    // k2dSimplePoly.
    return "simple";
}

std::optional<AcDb::Poly2dType> PolyTypeFromName(const std::string& name)
{
    for (const auto& entry : kPolyTypes)
        if (name == entry.name)
            return entry.type;
    return std::nullopt;
}

} // namespace drawing

// Offers ParseHandle outside the namespace, with the same limits: nullopt for empty, zero,
// overlong or non-hexadecimal text.
std::optional<std::uint64_t> ParseHandleText(const std::string& text) { return drawing::ParseHandle(text); }
