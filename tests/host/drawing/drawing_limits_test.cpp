// Malformed and extreme drawings at the edges of what the format holds: each
// is refused with one message of the documented form, or loaded, and then a
// save of it loads again to the same drawing. Among them the files that used
// to crash the loader (deep nesting), lose their place (a number too large
// for a double), wrap handles past the last, hold numbers beyond the kernel's
// arithmetic, or hold spline data the kernel makes no curve of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "drawing/drawing_file.h"
#include "host/db_curves.h"
#include "host/db_symbols.h"
#include "host/test_host.h"

namespace {

std::string WithEntities(const std::string& entities, const std::string& extra = "")
{
    return R"({"format": "corvane-drawing", "version": 1, )" + extra +
           R"("blocks": [{"name": "*Model_Space", "entities": [)" + entities + "]}]}";
}

std::string Repeated(const std::string& part, int times)
{
    std::string text;
    text.reserve(part.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// A line whose start point is wrapped in depth more lists.
std::string DeepLine(int depth)
{
    return WithEntities(R"({"type": "line", "start": )" + Repeated("[", depth) + "0, 0" + Repeated("]", depth) +
                        R"(, "end": [1, 1]})");
}

std::string Line(const std::string& fields) { return R"({"type": "line", "start": [0, 0], "end": [1, 1])" + fields + "}"; }

// The same drawing: the same structure and texts, numbers equal but for the
// last bits (the kernel normalises a normal that it reads again, and a unit
// vector's length is 1 only to a rounding).
bool SameDrawing(const nlohmann::json& a, const nlohmann::json& b)
{
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::fabs(x - y) <= 4e-16 * std::max(1.0, std::fabs(x));
    }
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !SameDrawing(*it, b.at(it.key())))
                return false;
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameDrawing(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

struct Case {
    const char* name;
    std::string text;
    // Parts of the message, in order; none for a drawing that loads.
    std::vector<std::string> refused;
};

std::vector<Case> Cases()
{
    const std::string ms = "bad.json: entity 1 of block \"*Model_Space\"";
    const std::string ms2 = "bad.json: entity 2 of block \"*Model_Space\"";
    return {
        // Nesting: the reader keeps no recursion of the file's depth.
        {"nested 100,000 levels in an entity", DeepLine(100000),
         {"bad.json: line 1, column ", ": values are nested more than 32 levels deep"}},
        {"a document of 100,000 nested lists", Repeated("[", 100000) + Repeated("]", 100000),
         {"bad.json: line 1, column 33: values are nested more than 32 levels deep"}},
        {"nested 3,000 levels in an unknown field", WithEntities(Line(R"(, "extra": )" + Repeated("{\"a\": ", 3000) +
                                                                       "1" + Repeated("}", 3000))),
         {"values are nested more than 32 levels deep"}},
        {"24 levels of a value is still read", WithEntities(Line(R"(, "thickness": )" + Repeated("[", 24) +
                                                                   Repeated("]", 24))),
         {ms + " (line): field \"thickness\" must be a number, not [[[[[["}},
        // Syntax: every JSON error has its line and column.
        {"a number too large for a double", "{\n  \"format\": 1e400}",
         {"bad.json: line 2, column 17: not valid JSON (number overflow parsing '1e400')"}},
        {"a key given twice", "{\"format\": \"corvane-drawing\",\n \"format\": \"corvane-drawing\"}",
         {"bad.json: line 2, column 9: the key \"format\" is given twice in one object"}},
        {"a key given twice in an entity", WithEntities(R"({"type": "line", "type": "line"})"),
         {"the key \"type\" is given twice in one object"}},
        // Handles end at FFFFFFFFFFFFFFFF.
        {"the last handle", WithEntities(Line(R"(, "handle": "FFFFFFFFFFFFFFFF")")), {}},
        {"an entity without a handle after the last handle",
         WithEntities(Line(R"(, "handle": "FFFFFFFFFFFFFFFF")") + ", " + Line("")),
         {ms2 + " (line): has no handle, and none is left for it", "handles end at FFFFFFFFFFFFFFFF"}},
        {"a layer without a handle after the last handle",
         WithEntities(Line(R"(, "handle": "FFFFFFFFFFFFFFFF")"), R"("layers": [{"name": "L"}], )"),
         {"bad.json: layer 1 (\"L\"): has no handle, and none is left for it"}},
        {"2D polyline vertices past the last handle",
         WithEntities(R"({"type": "polyline2d", "handle": "FFFFFFFFFFFFFFFE", "vertices": [[0, 0], [1, 0], [1, 1]]})"),
         {ms + " (polyline2d, handle FFFFFFFFFFFFFFFE): field \"handle\": its 3 vertices take the handles after "
               "FFFFFFFFFFFFFFFE, and handles end at FFFFFFFFFFFFFFFF"}},
        {"2D polyline vertices up to the last handle",
         WithEntities(R"({"type": "polyline2d", "handle": "FFFFFFFFFFFFFFFC", "vertices": [[0, 0], [1, 0], [1, 1]]})"),
         {}},
        // Magnitudes: at most 1e50, but a normal is a direction of any length.
        {"coordinates of 1e50", WithEntities(R"({"type": "line", "start": [-1e50, 1e50], "end": [1e50, -1e50]})"), {}},
        {"coordinates of 1e154", WithEntities(R"({"type": "line", "start": [0, 0], "end": [1e154, 1]})"),
         {ms + " (line): field \"end\" x must lie between -1e50 and 1e50 (the largest magnitude a drawing holds), "
               "not 1e+154"}},
        {"a radius of 1e308", WithEntities(R"({"type": "circle", "center": [0, 0], "radius": 1e308})"),
         {"(circle): field \"radius\" must lie between -1e50 and 1e50", "not 1e+308"}},
        {"a normal of 1e308 in each direction",
         WithEntities(R"({"type": "circle", "center": [0, 0], "radius": 1, "normal": [1e308, 1e308, 1e308]})"), {}},
        {"a lightweight polyline normal of 1e308",
         WithEntities(R"({"type": "lwpolyline", "normal": [-1e308, 0, 1e308], "vertices": [[0, 0], [1, 0]]})"), {}},
        {"a 2D polyline normal of 1e308",
         WithEntities(R"({"type": "polyline2d", "normal": [1e308, 1e308, 0], "vertices": [[0, 0], [1, 0]]})"), {}},
        // Bulges: the arc itself must stay within the largest magnitude.
        {"a bulge of 1e300", WithEntities(R"({"type": "lwpolyline", "vertices": [{"point": [0, 0], "bulge": 1e300},
                                              [1, 0]]})"),
         {ms + " (lwpolyline), vertex 1: field \"bulge\" must lie between -1e50 and 1e50"}},
        {"a bulge whose arc is too large", WithEntities(R"({"type": "lwpolyline", "vertices": [[0, 0],
                                              {"point": [1e20, 0], "bulge": -1e40}], "closed": true})"),
         {ms + " (lwpolyline), vertex 2: field \"bulge\" -1e+40 makes an arc to the next vertex beyond the largest "
               "magnitude a drawing holds (1e50)"}},
        {"a 2D polyline bulge whose arc is too large",
         WithEntities(R"({"type": "polyline2d", "vertices": [{"position": [0, 0], "bulge": 1e45}, [1e10, 0]]})"),
         {ms + " (polyline2d), vertex 1: field \"bulge\" 1e+45 makes an arc"}},
        {"a tiny bulge is a line", WithEntities(R"({"type": "lwpolyline", "vertices": [{"point": [0, 0],
                                                  "bulge": 1e-300}, [1, 0]]})"),
         {}},
        // Spline data: the kernel's own rules, named.
        {"two equal consecutive fit points",
         WithEntities(R"({"type": "spline", "fit": {"points": [[0, 0], [1, 1], [1, 1], [2, 0]]}})"),
         {ms + " (spline), field \"fit\": the fit data breaks a rule of the curve kernel: no two consecutive fit "
               "points may be equal"}},
        {"an interior knot repeated more than the degree",
         WithEntities(R"({"type": "spline", "nurbs": {"degree": 2, "controlPoints": [[0, 0], [1, 1], [2, 0], [3, 1],
                          [4, 0], [5, 1]], "knots": [0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1]}})"),
         {ms + " (spline), field \"nurbs\": the NURBS data breaks a rule of the curve kernel: no knot may be "
               "repeated more than degree times inside the curve's range"}},
        {"a periodic spline with too few knots",
         WithEntities(R"({"type": "spline", "nurbs": {"degree": 2, "periodic": true, "controlPoints": [[0, 0], [1, 1],
                          [2, 0], [3, 1]], "knots": [0, 1, 2, 3, 4]}})"),
         {ms + " (spline), field \"nurbs\": field \"knots\" must hold control points + degree + 1 = 7 numbers, not 5"}},
        {"a periodic spline with its control points wrapped",
         WithEntities(R"({"type": "spline", "nurbs": {"degree": 2, "periodic": true, "closed": true,
                          "controlPoints": [[0, 0], [1, 1], [2, 0], [0, 0], [1, 1]], "knots": [0, 1, 2, 3, 4, 5, 6, 7]}})"),
         {}},
        // Texts: the drawing's names end at U+0000, so none may hold it.
        {"a layer name holding U+0000", WithEntities("", R"("layers": [{"name": "A\u0000B"}], )"),
         {"bad.json: layer 1: field \"name\" must not hold the character U+0000"}},
        {"a text holding U+0000", WithEntities(R"({"type": "text", "position": [0, 0], "text": "x\u0000y"})"),
         {ms + " (text): field \"text\" must not hold the character U+0000"}},
    };
}

TEST(DrawingLimits, EachFileIsRefusedWithItsPlaceOrLoadsAndSavesToTheSameDrawing)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TestHost::reset();
        AcDbDatabase db;
        const Adesk::UInt64 nextHandle = db.nextHandle();
        std::string message;
        try {
            LoadDrawingFromText(c.text, "bad.json", db);
        } catch (const DrawingError& e) {
            message = e.what();
        }
        if (!c.refused.empty()) {
            if (message.empty()) {
                ADD_FAILURE() << "loaded without an error";
                continue;
            }
            // One whole line: nothing cut at a NUL, no line break inside.
            EXPECT_EQ(message.find('\0'), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            std::size_t at = 0;
            for (const std::string& part : c.refused) {
                const std::size_t found = message.find(part, at);
                EXPECT_NE(found, std::string::npos) << "\"" << part << "\" not in: " << message;
                if (found != std::string::npos)
                    at = found + part.size();
            }
            EXPECT_EQ(db.nextHandle(), nextHandle) << "a refused file changed the drawing";
            continue;
        }
        if (!message.empty()) {
            ADD_FAILURE() << message;
            continue;
        }
        const std::string saved = SaveDrawingToText(db);
        AcDbDatabase again;
        try {
            LoadDrawingFromText(saved, "saved.json", again);
        } catch (const DrawingError& e) {
            ADD_FAILURE() << "the saved drawing does not load: " << e.what() << "\n" << saved;
            continue;
        }
        const std::string savedAgain = SaveDrawingToText(again);
        EXPECT_TRUE(SameDrawing(nlohmann::json::parse(savedAgain), nlohmann::json::parse(saved)))
            << saved << "\nsaved again:\n" << savedAgain;
        // Every number written is finite, and every normal unit.
        const nlohmann::json parsed = nlohmann::json::parse(saved);
        for (const auto& entity : parsed.at("blocks").at(0).at("entities")) {
            if (!entity.contains("normal"))
                continue;
            const auto& n = entity.at("normal");
            const double length = std::hypot(n[0].get<double>(), n[1].get<double>(), n[2].get<double>());
            EXPECT_NEAR(length, 1.0, 1e-15) << entity.dump();
        }
        EXPECT_TRUE(TestHost::violations().empty());
    }
}

} // namespace
