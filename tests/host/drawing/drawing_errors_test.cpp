// Bad drawing files: each gives one message that names the file, the place
// (record or entity, with its type and handle) and the field, and a file
// with bad content leaves the database untouched.
#include <gtest/gtest.h>

#include "drawing/drawing_file.h"
#include "host/db_symbols.h"
#include "host/test_host.h"

namespace {

// A drawing whose model space holds the given entities (JSON text).
std::string WithEntities(const std::string& entities, const std::string& extra = "")
{
    // The extra text goes in between the version and the blocks, so it must be empty or hold whole
    // fields and end with a comma, as in "layers": [...], with its trailing comma. With no
    // entities the block still gets an empty list, which lets a case test layers alone.
    return R"({"format": "corvane-drawing", "version": 1, )" + extra +
           R"("blocks": [{"name": "*Model_Space", "entities": [)" + entities + "]}]}";
}

// One row of the table. The text is the whole file content, not a path, so no file is read from
// disk.
struct BadFile {
    // Put in front of each failure, since all rows run inside one test and nothing else tells
    // which row failed.
    const char* name;
    std::string text;
    std::vector<std::string> expected; // parts of the message, in order
};

// Each row has one fault in an otherwise plausible drawing, so the message can be pinned to one
// place and field. Rows built with WithEntities put the entity first in model space; rows that
// test the top level or a named block write the whole document out. A new row needs only a name, a
// text and the message parts in the order they appear.
std::vector<BadFile> BadFiles()
{
    // Stops before the brackets because what follows depends on the entity: rows add " (circle,
    // handle 2A)" when the file gives a handle and " (circle)" when it gives none. Entities,
    // layers, blocks and vertices are counted from 1 in messages.
    const std::string ms = "bad.json: entity 1 of block \"*Model_Space\"";
    // The numbers in the messages follow from the texts. In the first row the second line is two
    // spaces, "format" in quotes (8 characters), a colon and a space, so the stray comma is at
    // column 13. In the knot count row 3 control points + degree 2 + 1 make 6 knots, and 4 are
    // given. In the decreasing row the knots are 0, 1, 0.5, 1, so number 3 is the first that
    // falls.
    return {
        {"not JSON", "{\n  \"format\": ,", {"bad.json: line 2, column 13: not valid JSON"}},
        {"not an object", "[1, 2]", {"bad.json: must be a JSON object"}},
        {"other format", R"({"format": "svg", "version": 1})", {"bad.json: field \"format\" must be \"corvane-drawing\""}},
        {"newer version", R"({"format": "corvane-drawing", "version": 2})",
         {"field \"version\" is 2, but this program reads version 1"}},
        {"misspelt top-level field", R"({"format": "corvane-drawing", "version": 1, "layer": []})",
         {"bad.json: field \"layer\" is not a field of this record"}},
        {"unknown entity type", WithEntities(R"({"type": "circel"})"),
         {ms, "field \"type\" \"circel\" is not an entity type", "\"circle\""}},
        {"missing field", WithEntities(R"({"type": "circle", "handle": "2A", "center": [0, 0]})"),
         {ms + " (circle, handle 2A): field \"radius\" is missing"}},
        {"negative radius", WithEntities(R"({"type": "circle", "center": [0, 0], "radius": -5})"),
         {ms + " (circle): field \"radius\" must be above 0, not -5"}},
        {"text for a number", WithEntities(R"({"type": "arc", "center": [0, 0], "radius": 1, "startAngle": "0",
            "endAngle": 1})"),
         {"(arc): field \"startAngle\" must be a number, not \"0\""}},
        {"short point", WithEntities(R"({"type": "line", "start": [0], "end": [1, 1]})"),
         {"(line): field \"start\" must be a point [x, y, z] or [x, y], not [0]"}},
        {"zero normal", WithEntities(R"({"type": "line", "start": [0, 0], "end": [1, 1], "normal": [0, 0, 0]})"),
         {"field \"normal\" must not be the zero vector"}},
        {"misspelt entity field", WithEntities(R"({"type": "circle", "center": [0, 0], "radious": 1, "radius": 1})"),
         {"(circle): field \"radious\" is not a field of this record"}},
        {"unknown layer", WithEntities(R"({"type": "line", "start": [0, 0], "end": [1, 1], "layer": "Nope"})"),
         {"(line): field \"layer\": there is no layer \"Nope\" in the drawing"}},
        {"unknown linetype",
         WithEntities(R"({"type": "line", "start": [0, 0], "end": [1, 1], "linetype": "DOTTED"})"),
         {"field \"linetype\": there is no linetype \"DOTTED\""}},
        {"colour out of range", WithEntities(R"({"type": "line", "start": [0, 0], "end": [1, 1], "color": 300})"),
         {"field \"color\" must be \"ByLayer\", \"ByBlock\", a colour index 1 to 255 or \"#RRGGBB\", not 300"}},
        {"bad true colour", WithEntities(R"({"type": "line", "start": [0, 0], "end": [1, 1], "color": "#12345G"})"),
         {"field \"color\" must be"}},
        {"non-standard lineweight",
         WithEntities(R"({"type": "line", "start": [0, 0], "end": [1, 1], "lineweight": 33})"),
         {"field \"lineweight\" must be", "not 33"}},
        {"bad handle", WithEntities(R"({"type": "line", "handle": "XYZ", "start": [0, 0], "end": [1, 1]})"),
         {"field \"handle\" must be a hexadecimal text such as \"2A\""}},
        {"zero handle", WithEntities(R"({"type": "line", "handle": "0", "start": [0, 0], "end": [1, 1]})"),
         {"field \"handle\" must be a hexadecimal text"}},
        {"duplicate handle",
         WithEntities(R"({"type": "line", "handle": "40", "start": [0, 0], "end": [1, 1]},
                         {"type": "line", "handle": "40", "start": [0, 0], "end": [2, 1]})"),
         {"bad.json: entity 2 of block \"*Model_Space\" (line, handle 40): field \"handle\": 40 is the handle of "
          "entity 1"}},
        {"handle of a standard record", WithEntities(R"({"type": "line", "handle": "1", "start": [0, 0], "end": [1, 1]})"),
         {"field \"handle\": 1 is taken by the standard records of a new drawing"}},
        {"polyline vertex", WithEntities(R"({"type": "lwpolyline", "vertices": [[0, 0], {"point": [1, 0], "bulge": "x"}]})"),
         {ms + " (lwpolyline), vertex 2: field \"bulge\" must be a number"}},
        {"negative width", WithEntities(R"({"type": "lwpolyline", "vertices": [{"point": [1, 0], "startWidth": -1}]})"),
         {"vertex 1: field \"startWidth\" must not be negative"}},
        {"2D vertex type", WithEntities(R"({"type": "polyline2d", "vertices": [{"position": [0, 0], "type": "fit"}]})"),
         {"(polyline2d), vertex 1: field \"type\" must be \"vertex\", \"splineControl\", \"splineFit\" or \"curveFit\""}},
        {"spline with both forms",
         WithEntities(R"({"type": "spline", "fit": {"points": [[0, 0], [1, 1]]},
                          "nurbs": {"degree": 1, "controlPoints": [[0, 0], [1, 1]], "knots": [0, 0, 1, 1]}})"),
         {"(spline): a spline needs exactly one of the fields \"fit\""}},
        {"spline with one fit point", WithEntities(R"({"type": "spline", "fit": {"points": [[0, 0]]}})"),
         {"(spline), field \"fit\": field \"points\" must hold at least 2 fit points"}},
        {"knot count",
         WithEntities(
             R"({"type": "spline", "nurbs": {"degree": 2, "controlPoints": [[0, 0], [1, 1], [2, 0]], "knots": [0, 0, 1, 1]}})"),
         {"field \"nurbs\": field \"knots\" must hold control points + degree + 1 = 6 numbers, not 4"}},
        {"decreasing knots",
         WithEntities(R"({"type": "spline", "nurbs": {"degree": 1, "controlPoints": [[0, 0], [1, 1]],
                          "knots": [0, 1, 0.5, 1]}})"),
         {"field \"knots\" must not decrease (number 3"}},
        {"rational spline without weights",
         WithEntities(R"({"type": "spline", "nurbs": {"degree": 1, "rational": true, "controlPoints": [[0, 0], [1, 1]],
                          "knots": [0, 0, 1, 1]}})"),
         {"field \"weights\" must hold one weight per control point (2)"}},
        {"ellipse ratio", WithEntities(R"({"type": "ellipse", "center": [0, 0], "majorAxis": [2, 0], "radiusRatio": 2})"),
         {"(ellipse): field \"radiusRatio\" must not be above 1"}},
        {"ellipse axis along the normal",
         WithEntities(R"({"type": "ellipse", "center": [0, 0], "majorAxis": [0, 0, 2], "radiusRatio": 0.5})"),
         {"field \"majorAxis\" must be perpendicular to the normal"}},
        {"duplicate layer names",
         WithEntities("", R"("layers": [{"name": "Holes"}, {"name": "HOLES"}], )"),
         {"bad.json: layer 2 (\"HOLES\"): the name is used by layer 1 too"}},
        {"layer state not a flag", WithEntities("", R"("layers": [{"name": "Holes", "frozen": "yes"}], )"),
         {"layer 1 (\"Holes\"): field \"frozen\" must be true or false"}},
        {"block with a higher handle than its entity",
         R"({"format": "corvane-drawing", "version": 1, "blocks": [{"name": "BOLT", "handle": "90", "entities": [
            {"type": "line", "handle": "50", "start": [0, 0], "end": [1, 1]}]}]})",
         {"entity 1 of block \"BOLT\" (line, handle 50): field \"handle\": the block \"BOLT\" has the higher handle 90"}},
        {"entities not a list", R"({"format": "corvane-drawing", "version": 1, "blocks": [{"name": "X", "entities": 3}]})",
         {"block 1 (\"X\"): field \"entities\" must be a list"}},
    };
}

// Loads each row into a fresh database, then checks the message and after it the state of the
// database. The state checks come after the catch block, so they run for a refused file even when
// the message was wrong.
TEST(DrawingErrors, EachBadFileGivesAMessageNamingFilePlaceAndField)
{
    for (const BadFile& c : BadFiles()) {
        // Reset comes before the database is made, so that no row sees host state left by the row
        // before it.
        TestHost::reset();
        AcDbDatabase db;
        // Taken before the load, because the check after it compares against this value: a loader
        // that used up handles and then gave up would show as a changed number.
        const Adesk::UInt64 nextHandle = db.nextHandle();
        // Only DrawingError is caught. Another exception type leaves the loop, and GoogleTest
        // reports it as a failure of the whole test, with the remaining rows not run.
        try {
            // The second argument is only the name that messages start with; the rows count on it
            // being bad.json.
            LoadDrawingFromText(c.text, "bad.json", db);
            ADD_FAILURE() << c.name << ": loaded without an error";
            // A file that loaded has rightly changed the database, so the checks below would only
            // add noise to the failure already noted.
            continue;
        } catch (const DrawingError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the very start, so this
            // demands that the message begins with the file name rather than merely holding it.
            EXPECT_EQ(message.rfind("bad.json: ", 0), 0u) << c.name << ": " << message;
            // The parts must appear in order and without overlap, as each search starts where the
            // last match ended. For "circel" the quoted "circle" must therefore come after the
            // words "is not an entity type", in what the message says next.
            std::size_t at = 0;
            for (const std::string& part : c.expected) {
                const std::size_t found = message.find(part, at);
                EXPECT_NE(found, std::string::npos) << c.name << ": \"" << part << "\" not in: " << message;
                // A missing part leaves the position alone, so the later parts are still searched
                // from the last match and each is reported on its own.
                if (found != std::string::npos)
                    at = found + part.size();
            }
        }
        // Nothing of a bad file reaches the drawing.
        EXPECT_EQ(db.nextHandle(), nextHandle) << c.name;
        // One layer is what an untouched database holds here. In the duplicate names row, a loader
        // that added "Holes" before it refused "HOLES" would leave two.
        EXPECT_EQ(db.layerIds().size(), 1u) << c.name;
        // An object left open on the error path would show here, even if the message was right.
        EXPECT_EQ(db.openObjectCount(), 0) << c.name;
    }
}

// Differs from the duplicate handle row above: there two entities both write 40, which shows in
// the file itself. Here the written handles differ, and the clash comes from handles that the file
// never mentions.
TEST(DrawingErrors, AHandleClashFoundWhileBuildingIsReported)
{
    // A 2D polyline's vertices take the handles right after its own, so an
    // entity written with the next handle cannot have it.
    TestHost::reset();
    AcDbDatabase db;
    // The polyline has handle 40 and two vertices, which take 41 and 42. The line then asks for
    // 41, so the error must name entity 2 and not the polyline.
    const std::string text = WithEntities(
        R"({"type": "polyline2d", "handle": "40", "vertices": [[0, 0], [1, 0]]},
           {"type": "line", "handle": "41", "start": [0, 0], "end": [1, 1]})");
    try {
        LoadDrawingFromText(text, "bad.json", db);
        // FAIL returns from the test at once, unlike ADD_FAILURE in the loop above, so the open
        // object count is not checked after an unexpected load.
        FAIL() << "loaded without an error";
    } catch (const DrawingError& e) {
        EXPECT_NE(std::string(e.what()).find("entity 2 of block \"*Model_Space\" (line, handle 41): field \"handle\": "
                                             "41 is already taken"),
                  std::string::npos)
            << e.what();
    }
    // By the time of the clash the polyline may already be built, so this checks that the error
    // path closes what it had opened.
    EXPECT_EQ(db.openObjectCount(), 0);
}

} // namespace
