// Saving and loading drawings: every class and property survives a round
// trip, handles are kept, erased objects are left out, and a hand-written
// file takes the documented defaults.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "drawing/drawing_file.h"
#include "drawing_fixture.h"
#include "host/db_curves.h"
#include "host/db_symbols.h"
#include "host/test_host.h"

using nlohmann::json;
using namespace drawing_test;

namespace {

// Returns a pointer into list itself, so it is good only while that json value lives and stays
// unchanged. The first match wins, no match gives null, and an item without a name makes at()
// throw.
const json* FindByName(const json& list, const std::string& name)
{
    for (const json& item : list)
        if (item.at("name") == name)
            return &item;
    return nullptr;
}

// Goes through the entities of each block, so one inside a named block such as BOLT is found as
// readily as one in model space. The result points into drawing. Null means that no block holds
// the handle, which the test for erased entities relies on.
const json* EntityByHandle(const json& drawing, Adesk::UInt64 handle)
{
    char text[24];
    // Handles are compared as text, so the spelling has to be the one the saver writes: upper-case
    // hex without leading zeros, where 0x2A becomes "2A". A 64-bit value takes at most 16 digits
    // and the terminator, which fits the buffer.
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    for (const json& block : drawing.at("blocks"))
        for (const json& entity : block.at("entities"))
            if (entity.at("handle") == text)
                return &entity;
    return nullptr;
}

// Every field of expected is in actual with the same value (numbers within
// a hair, for values the kernel may have normalised).
void ExpectContains(const json& actual, const json& expected, const std::string& where)
{
    // The loop runs over expected, so further fields in actual, such as the handle, are passed
    // over. A case lists just what it wants checked.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // A failed ASSERT returns from this call alone. The caller, be it an outer ExpectContains
        // or a test's loop, carries on with its next field or case.
        ASSERT_TRUE(actual.contains(it.key())) << where << ": no field " << it.key() << " in " << actual.dump();
        const json& value = actual.at(it.key());
        // Objects are descended into, with the path growing in the message, for instance "spline
        // from fit data.fit.degree". Arrays are not: they reach the last branch and are compared
        // whole.
        if (it->is_object()) {
            ExpectContains(value, *it, where + "." + it.key());
        } else if (it->is_number() && value.is_number()) {
            // The tolerance holds for numbers that are fields of their own, such as a radius.
            EXPECT_NEAR(value.get<double>(), it->get<double>(), 1e-12) << where << "." << it.key();
        } else {
            // Points and vertex lists are compared here by exact equality of their elements.
            // nlohmann-json treats the integer 1 and the double 1.0 as equal, so a case may write
            // {1, 2, 3} for coordinates saved as doubles.
            EXPECT_EQ(value, *it) << where << "." << it.key();
        }
    }
}

// Builds the sample drawing afresh for each test and keeps it in three forms: the database, its
// saved text and that text parsed. A test can so compare a reloaded drawing with saved_ byte for
// byte, or look up single fields in parsed_.
class DrawingRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before anything is built, so the violations checked in TearDown are
        // those recorded during this test. The saved text must come before the parsed tree, which
        // is made from it.
        TestHost::reset();
        BuildEveryClass(db_);
        saved_ = SaveDrawingToText(db_);
        parsed_ = json::parse(saved_);
    }
    // gtest calls this before it destroys the fixture, so db_ still exists when the violations are
    // checked.
    void TearDown() override { EXPECT_TRUE(TestHost::violations().empty()); }

    AcDbDatabase db_;
    std::string saved_;
    json parsed_;
};

TEST_F(DrawingRoundTrip, SavedFileCarriesEveryPropertyOfEveryClass)
{
    struct Case {
        const char* name;
        Adesk::UInt64 handle;
        // A braced list becomes an object when its elements are all pairs that begin with a
        // string, and an array otherwise. So {{"radius", 2.0}} is an object, while {{0, 20}, {5,
        // 25}} is an array of two points.
        json expected;
    };
    // The cases also fix the forms the saver chooses. In the lightweight polyline, the vertex
    // without bulge or widths is a bare point [10, 0] between two vertices written as objects, and
    // a colour may be a number, a "#RRGGBB" string or a name such as "ByBlock".
    const Case cases[] = {
        {"line with every entity property", kLine,
         {{"type", "line"}, {"layer", "Outline"}, {"linetype", "DASHED"}, {"color", 1}, {"lineweight", 35},
          {"linetypeScale", 2.5}, {"start", {1, 2, 3}}, {"end", {4.5, -6, 3}}, {"normal", {0, 1, 0}},
          {"thickness", 1.5}}},
        {"arc with a true colour", kArc,
         {{"type", "arc"}, {"layer", "Frozen"}, {"color", "#102030"}, {"center", {10, 0, 0}}, {"radius", 4.0},
          {"startAngle", 0.25}, {"endAngle", 2.5}, {"thickness", 0.5}}},
        {"circle by block", kCircle,
         {{"type", "circle"}, {"color", "ByBlock"}, {"lineweight", "ByBlock"}, {"center", {0, 0, 5}},
          {"radius", 2.0}, {"normal", {1, 0, 0}}, {"thickness", 0.25}}},
        {"lightweight polyline", kLwPolyline,
         {{"type", "lwpolyline"}, {"lineweight", "Default"}, {"closed", true}, {"elevation", 3.0},
          {"normal", {0, 0, -1}}, {"thickness", 2.0},
          {"vertices",
           {{{"point", {0, 0}}, {"bulge", 0.5}, {"startWidth", 0.25}, {"endWidth", 0.75}},
            {10, 0},
            {{"point", {10, 5}}, {"bulge", -1.0}, {"startWidth", 1.0}, {"endWidth", 1.0}}}}}},
        {"derived polyline keeps its class", kDerivedPolyline,
         {{"type", "derived-lwpolyline"}, {"layer", "Mixed"}, {"vertices", {{0, 20}, {5, 25}}}}},
        {"2D polyline with typed vertices", kPolyline2d,
         {{"type", "polyline2d"}, {"polyType", "cubicSpline"}, {"closed", true}, {"elevation", -2.0},
          {"normal", {0, 1, 0}}, {"thickness", 0.75},
          {"vertices",
           {{{"position", {0, 0, 0}}, {"bulge", 0.0}, {"startWidth", 0.0}, {"endWidth", 0.0}, {"type", "vertex"}},
            {{"position", {1, 1, 0}}, {"bulge", 0.125}, {"startWidth", 0.5}, {"endWidth", 0.25},
             {"type", "splineControl"}},
            {{"position", {2, 4, 0}}, {"bulge", 0.25}, {"startWidth", 1.0}, {"endWidth", 0.5}, {"type", "splineFit"}},
            {{"position", {3, 9, 0}}, {"bulge", 0.375}, {"startWidth", 1.5}, {"endWidth", 0.75},
             {"type", "curveFit"}}}}}},
        {"spline from fit data", kFitSpline,
         {{"type", "spline"},
          {"fit",
           {{"points", {{0, 30, 0}, {5, 35, 0}, {10, 30, 0}, {15, 36, 0}}}, {"degree", 3}, {"fitTolerance", 0.5},
            {"startTangent", {1, 0, 0}}, {"endTangent", {0, -1, 0}}}}}},
        {"rational spline from NURBS data", kNurbsSpline,
         {{"type", "spline"},
          {"nurbs",
           {{"degree", 2}, {"rational", true}, {"closed", false}, {"periodic", false},
            {"controlPoints", {{0, 40, 0}, {5, 45, 1}, {10, 40, 2}, {15, 45, 3}}},
            {"knots", {0, 0, 0, 0.5, 1, 1, 1}}, {"weights", {1, 2, 0.5, 1}}, {"controlPointTolerance", 0.25},
            {"knotTolerance", 0.125}}}}},
        {"closed 3D polyline", kPolyline3d,
         {{"type", "polyline3d"}, {"closed", true}, {"vertices", {{0, 50, 0}, {5, 55, 5}, {10, 50, -5}}}}},
        {"elliptical arc", kEllipse,
         {{"type", "ellipse"}, {"center", {20, 20, 0}}, {"majorAxis", {6, 0, 0}}, {"radiusRatio", 0.5},
          {"startAngle", 0.5}, {"endAngle", 3.0}}},
        {"text with characters beyond ASCII", kText,
         {{"type", "text"}, {"position", {0, -10, 0}}, {"text", "\xC3\x98 12 \xE2\x80\x94 \"Bohrung\" <A&B>"},
          {"height", 2.5}}},
        {"entity of a named block", kBlockCircle, {{"type", "circle"}, {"radius", 0.5}}},
    };
    for (const Case& c : cases) {
        const json* entity = EntityByHandle(parsed_, c.handle);
        // ExpectContains takes a reference, so a missing entity must end the test here before the
        // null pointer is dereferenced.
        ASSERT_NE(entity, nullptr) << c.name;
        ExpectContains(*entity, c.expected, c.name);
    }
}

TEST_F(DrawingRoundTrip, SavedFileCarriesTablesAndLeavesErasedEntitiesOut)
{
    const json& layers = parsed_.at("layers");
    struct LayerCase {
        const char* name;
        bool frozen, locked, off;
    };
    // Each flag is set alone on one layer and "Mixed" sets two together, so a saver that swapped
    // two flags or folded them into one state would fail. Layer "0" covers the case with no flag
    // set.
    for (const LayerCase& c : {LayerCase{"0", false, false, false}, LayerCase{"Frozen", true, false, false},
                               LayerCase{"Locked", false, true, false}, LayerCase{"Hidden", false, false, true},
                               LayerCase{"Mixed", false, true, true}}) {
        const json* layer = FindByName(layers, c.name);
        ASSERT_NE(layer, nullptr) << c.name;
        // The bool is turned into a json value for the comparison, so the field has to be a JSON
        // boolean; a number 1 would not match.
        EXPECT_EQ(layer->at("frozen"), c.frozen) << c.name;
        EXPECT_EQ(layer->at("locked"), c.locked) << c.name;
        EXPECT_EQ(layer->at("off"), c.off) << c.name;
    }
    EXPECT_NE(FindByName(parsed_.at("linetypes"), "DASHED"), nullptr);
    const json* bolt = FindByName(parsed_.at("blocks"), "BOLT");
    ASSERT_NE(bolt, nullptr);
    // The handle is hex text, so "120" stands for 0x120, or 288 in decimal.
    EXPECT_EQ(bolt->at("handle"), "120");
    EXPECT_EQ(bolt->at("entities").size(), 1u);
    // The search covers the blocks' entities throughout, so the erased line may not turn up in
    // another block either.
    EXPECT_EQ(EntityByHandle(parsed_, kErasedLine), nullptr);
    // Model space: the eleven live entities, in drawing order.
    const json* ms = FindByName(parsed_.at("blocks"), "*Model_Space");
    ASSERT_NE(ms, nullptr);
    // This has to be an ASSERT: front() and back() below are undefined on an empty array.
    ASSERT_EQ(ms->at("entities").size(), 11u);
    EXPECT_EQ(ms->at("entities").front().at("type"), "line");
    EXPECT_EQ(ms->at("entities").back().at("type"), "text");
}

TEST_F(DrawingRoundTrip, TheSavedFileIsTheDocumentAsATreeWouldWriteIt)
{
    // Earlier saves wrote the whole document as one tree (every value on a
    // line of its own): such a file loads to the same drawing, and the saved
    // text is that tree's but for the points and vectors on one line.
    const nlohmann::ordered_json tree = nlohmann::ordered_json::parse(saved_);
    // dump(2) spreads each coordinate over its own line, unlike the saved text. Equal text after
    // loading and saving again shows that the layout of the input leaves no trace in the drawing.
    AcDbDatabase loaded;
    LoadDrawingFromText(tree.dump(2) + "\n", "tree.json", loaded);
    EXPECT_EQ(SaveDrawingToText(loaded), saved_);
    // ordered_json keeps the fields in file order and compares them in that order, so this also
    // covers the order of fields. When the text comparison above fails, this one tells whether the
    // content differs or just the layout.
    EXPECT_EQ(nlohmann::ordered_json::parse(SaveDrawingToText(loaded)), tree);
}

// Numbers are written in nlohmann-json's own shortest form, as the tree of
// earlier saves wrote them: the text is the tree's, digit for digit, but
// for the layout.
TEST(DrawingSave, NumbersAreWrittenAsTheTreeWroteThem)
{
    TestHost::reset();
    AcDbDatabase db;
    // The numbers are picked for their spelling: a fraction that needs 16 digits, exponents of
    // both signs, a negative zero, and the whole number 2, which comes back as 2.0 because
    // coordinates are held as doubles.
    LoadDrawingFromText(R"({"format": "corvane-drawing", "version": 1, "blocks": [{"name": "*Model_Space",
        "entities": [{"type": "line", "start": [0.1, 0.3333333333333333, 1e-7], "end": [1e20, -0.0, 2],
                      "thickness": 123456.5}]}]})",
                        "numbers.json", db);
    const std::string saved = SaveDrawingToText(db);
    // Drops blanks and line breaks, inside strings too. Both sides of the comparison go through
    // it, so what is left to differ is the digits, the names and the punctuation.
    auto compact = [](const std::string& text) {
        std::string out;
        for (const char c : text)
            if (c != ' ' && c != '\n')
                out += c;
        return out;
    };
    EXPECT_EQ(compact(saved), compact(nlohmann::ordered_json::parse(saved).dump(2)));
    // The input says 1e-7 and the output 1e-07, since nlohmann-json writes at least two exponent
    // digits. These searches pin the spelling itself, and also that a point stays on one line with
    // a blank after each comma.
    EXPECT_NE(saved.find("\"start\": [0.1, 0.3333333333333333, 1e-07]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"end\": [1e+20, -0.0, 2.0]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"thickness\": 123456.5"), std::string::npos) << saved;
}

TEST_F(DrawingRoundTrip, LoadingTheSavedFileGivesTheSameDrawingWithTheSameHandles)
{
    AcDbDatabase loaded;
    LoadDrawingFromText(saved_, "saved.json", loaded);
    EXPECT_EQ(SaveDrawingToText(loaded), saved_);
    // Loading has to close the objects it opens; one left open would show up in this count.
    EXPECT_EQ(loaded.openObjectCount(), 0);

    // The handles of the file name the same entities in the loaded drawing.
    struct HandleCase {
        Adesk::UInt64 handle;
        AcRxClass* cls;
    };
    // isA() gives the class of the object itself, not a base class. A derived polyline that came
    // back as its plain base would therefore fail, although it could still be opened as an entity.
    for (const HandleCase& c : {HandleCase{kLine, AcDbLine::desc()}, HandleCase{kPolyline2d, AcDb2dPolyline::desc()},
                                HandleCase{kFitSpline, AcDbSpline::desc()},
                                HandleCase{kDerivedPolyline, HostDerivedPolyline::desc()},
                                HandleCase{kBlockCircle, AcDbCircle::desc()}}) {
        AcDbObjectId id;
        // The false asks for a lookup without creating an id, so a handle the loader did not keep
        // gives an error instead of a new, empty entry.
        ASSERT_EQ(loaded.getAcDbObjectId(id, false, AcDbHandle(c.handle)), Acad::eOk) << c.handle;
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk) << c.handle;
        EXPECT_EQ(entity->isA(), c.cls) << c.handle;
        entity->close();
    }
    // The counter for new handles must stand past a handle taken from the file. Were it to start
    // low again, an entity added after loading could ask for a handle already in use.
    EXPECT_GT(loaded.nextHandle(), kBlockCircle);
}

// A file as a user writes it: few fields, no handles on the layers, an
// entity on a layer listed after it.
TEST(DrawingLoad, HandWrittenFileTakesDefaultsAndKeepsEntityHandles)
{
    TestHost::reset();
    // The text leaves to the loader what a user would: the handle is in lower case, the layer is
    // spelled "HOLES" though the table says "Holes", the points have two coordinates, and the line
    // has no handle.
    const std::string text = R"({
      "format": "corvane-drawing", "version": 1,
      "layers": [ { "name": "Holes", "locked": true } ],
      "blocks": [ { "name": "*Model_Space", "entities": [
        { "type": "circle", "handle": "2a", "layer": "HOLES", "center": [1, 2], "radius": 3 },
        { "type": "line", "start": [0, 0], "end": [10, 0] }
      ] } ]
    })";
    AcDbDatabase db;
    LoadDrawingFromText(text, "hand.json", db);

    AcDbObjectId circleId;
    ASSERT_EQ(db.getAcDbObjectId(circleId, false, AcDbHandle(0x2A)), Acad::eOk);
    AcDbCircle* circle = nullptr;
    ASSERT_EQ(acdbOpenObject(circle, circleId, AcDb::kForRead), Acad::eOk);
    // The centre was given as [1, 2], so the missing z has become 0.
    EXPECT_EQ(circle->center(), AcGePoint3d(1, 2, 0));
    // Both spellings lead to the same layer record, so layer names are matched without regard to
    // case.
    EXPECT_EQ(circle->layerId(), db.findLayer(L"Holes"));
    EXPECT_EQ(circle->normal(), AcGeVector3d(0, 0, 1));
    circle->close();

    const json saved = json::parse(SaveDrawingToText(db));
    const json* ms = FindByName(saved.at("blocks"), "*Model_Space");
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms->at("entities").size(), 2u);
    // The line had no handle: it comes after every handle of the file.
    const json& line = ms->at("entities")[1];
    EXPECT_EQ(line.at("type"), "line");
    // The handle is read as base 16 and compared as a number. As text, "100" would sort before
    // "2A" although it is the larger handle.
    EXPECT_GT(std::stoull(line.at("handle").get<std::string>(), nullptr, 16), 0x2Au);
    // The saver writes these fields out even though the input had none of them, so a default can
    // be checked from the saved text.
    ExpectContains(line, {{"layer", "0"}, {"linetype", "ByLayer"}, {"color", "ByLayer"}, {"lineweight", "ByLayer"},
                          {"linetypeScale", 1.0}, {"thickness", 0.0}, {"normal", {0, 0, 1}}},
                   "line defaults");
    const json* holes = FindByName(saved.at("layers"), "Holes");
    ASSERT_NE(holes, nullptr);
    EXPECT_EQ(holes->at("locked"), true);
    EXPECT_EQ(holes->at("frozen"), false);
    EXPECT_TRUE(TestHost::violations().empty());
}

TEST(DrawingFiles, SaveAndLoadThroughFilesAndNameTheFileOnFailure)
{
    TestHost::reset();
    AcDbDatabase db;
    BuildEveryClass(db);
    const auto path = std::filesystem::temp_directory_path() / "corvane-drawing-round-trip.json";
    SaveDrawing(db, path);
    AcDbDatabase loaded;
    LoadDrawing(path, loaded);
    EXPECT_EQ(SaveDrawingToText(loaded), SaveDrawingToText(db));
    // The comparison above is an EXPECT, so the test goes on after a mismatch and the file is
    // still removed.
    std::filesystem::remove(path);

    // The folder itself does not exist, so the same path fails for reading and for writing.
    const auto missing = std::filesystem::temp_directory_path() / "corvane-no-such-dir" / "x.json";
    try {
        AcDbDatabase other;
        LoadDrawing(missing, other);
        // FAIL returns from the test and by default throws nothing, so the handler below does not
        // swallow it.
        FAIL() << "loading a missing file succeeded";
    } catch (const DrawingError& e) {
        EXPECT_NE(std::string(e.what()).find(missing.u8string() + ": cannot be opened for reading"), std::string::npos)
            << e.what();
    }
    try {
        SaveDrawing(db, missing);
        FAIL() << "saving into a missing folder succeeded";
    } catch (const DrawingError& e) {
        EXPECT_NE(std::string(e.what()).find(missing.u8string() + ": cannot be opened for writing"), std::string::npos)
            << e.what();
    }
}

} // namespace

namespace {

TEST(DrawingSave, AnEntityTheFormatCannotHoldIsReportedNotDropped)
{
    // A null spline (no curve) has neither fit nor NURBS data to write.
    TestHost::reset();
    AcDbDatabase db;
    {
        // The lock is held for the change to the drawing and released at the closing brace, before
        // the save begins.
        AcAxDocLock lock(&db);
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* spline = new AcDbSpline;
        AcDbObjectId id;
        // Once appended, the spline belongs to the database. From then on it is closed, not
        // deleted.
        ASSERT_EQ(ms->appendAcDbEntity(id, spline), Acad::eOk);
        spline->close();
        ms->close();
    }
    const auto path = std::filesystem::temp_directory_path() / "corvane-null-spline.json";
    try {
        SaveDrawing(db, path);
        FAIL() << "a null spline was saved";
    } catch (const DrawingError& e) {
        EXPECT_NE(std::string(e.what()).find(path.u8string() + ": entity with handle "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("of class AcDbSpline cannot be written"), std::string::npos) << e.what();
    }
    // The refusal has to come before the file is created, so that not even an empty or
    // half-written one is left behind.
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written for a drawing that cannot be saved";
    // The exception leaves the saver in the middle of its walk through the drawing. The block and
    // the entity it had open must be closed on that way out as well.
    EXPECT_EQ(db.openObjectCount(), 0);
}

} // namespace
