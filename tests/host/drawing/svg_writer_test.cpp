// Pictures of drawings: one path per entity, y up, the drawing fitted into
// the picture, bulges drawn as arcs, pieces of a break in alternating colours.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "drawing/drawing_file.h"
#include "drawing/svg_writer.h"
#include "host/db_curves.h"
#include "host/test_host.h"

namespace {

// One path as read back from the picture. The points are in picture units, where y grows
// downwards, not in drawing units.
struct SvgPath {
    std::string color;
    bool dashed = false;
    std::vector<std::pair<double, double>> points;
};

// The value of an attribute inside one element's text.
std::string Attribute(const std::string& element, const std::string& name)
{
    // The leading blank and the =" make the match exact: "d" is not found inside id="h40", and
    // "stroke" does not match stroke-dasharray. An absent attribute and an empty one both give an
    // empty string.
    const std::string key = " " + name + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string::npos)
        return "";
    const std::size_t begin = at + key.size();
    return element.substr(begin, element.find('"', begin) - begin);
}

// The paths of a picture by entity handle. (Parsed by hand: std::regex
// trips a false warning of g++ 12 under the sanitizers.)
std::map<std::string, SvgPath> PathsOf(const std::string& svg)
{
    std::map<std::string, SvgPath> paths;
    for (std::size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1)) {
        // The element's text runs up to its "/>", so an attribute of a later element cannot be
        // taken for one of this path.
        const std::string element = svg.substr(at, svg.find("/>", at) - at);
        SvgPath path;
        path.color = Attribute(element, "stroke");
        path.dashed = !Attribute(element, "stroke-dasharray").empty();
        std::istringstream d(Attribute(element, "d"));
        // Each step reads two tokens, and the x token has a one-letter command in front: "M12.5
        // 30" gives 12.5 and 30. A lone token at the end, such as a closing Z, finds no y and ends
        // the loop.
        for (std::string x, y; d >> x >> y;)
            path.points.emplace_back(std::stod(x.substr(1)), std::stod(y));
        // Drops the one-letter prefix of the id, so "h40" is stored under "40". Two paths with one
        // id would share an entry, which makes the size of the map the number of distinct handles.
        paths[Attribute(element, "id").substr(1)] = path;
    }
    return paths;
}

// Moves on by one character after a match, so overlapping matches would be counted too.
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class SvgPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHost::reset();
        // The entities span x from 0 to 55, and the text at y 12 reaches above the rest. Handles
        // 50 to 52 are three lines end to end, standing for the pieces of a break, while those
        // from 40 to 43 are older entities.
        const std::string text = R"({"format": "corvane-drawing", "version": 1,
          "layers": [{"name": "Frozen", "frozen": true}],
          "blocks": [{"name": "*Model_Space", "entities": [
            {"type": "line", "handle": "40", "start": [0, 0], "end": [0, 10], "color": 1},
            {"type": "lwpolyline", "handle": "41", "vertices": [{"point": [10, 0], "bulge": 1}, [20, 0]]},
            {"type": "circle", "handle": "42", "center": [30, 5], "radius": 5, "layer": "Frozen"},
            {"type": "text", "handle": "43", "position": [0, 12], "text": "A<B & C", "height": 1},
            {"type": "line", "handle": "50", "start": [40, 0], "end": [45, 0]},
            {"type": "line", "handle": "51", "start": [45, 0], "end": [50, 0]},
            {"type": "line", "handle": "52", "start": [50, 0], "end": [55, 0]}
          ]}]})";
        LoadDrawingFromText(text, "picture.json", db_);
    }
    void TearDown() override { EXPECT_TRUE(TestHost::violations().empty()); }

    AcDbDatabase db_;
    // Starts with the defaults. A test changes it before calling MakeSvg.
    SvgOptions options_;
};

TEST_F(SvgPicture, EachEntityIsOnePathFittedIntoThePictureWithYUp)
{
    const std::string svg = MakeSvg(db_, options_);
    const auto paths = PathsOf(svg);
    // Seven entities give six paths, because the text becomes a <text> element.
    ASSERT_EQ(paths.size(), 6u) << svg;
    EXPECT_EQ(Count(svg, "<text id=\"h43\""), 1);
    EXPECT_NE(svg.find(">A&lt;B &amp; C</text>"), std::string::npos);

    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& [handle, path] : paths)
        for (const auto& [x, y] : path.points) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    // The drawing (55 wide, 12 high with the text) fills the width between the margins.
    EXPECT_NEAR(minX, options_.margin, 0.01);
    EXPECT_NEAR(maxX, options_.width - options_.margin, 0.01);
    // The width decides the scale here and the height has room to spare, so the y values are held
    // to the margins by inequalities and not to an exact position.
    EXPECT_GE(minY, options_.margin);
    EXPECT_LE(maxY, options_.height - options_.margin);

    const SvgPath& vertical = paths.at("40");
    ASSERT_EQ(vertical.points.size(), 2u);
    EXPECT_EQ(vertical.points[0].first, vertical.points[1].first);
    // The line runs from (0, 0) up to (0, 10). Its first point is the lower one and must have the
    // larger y in the picture.
    EXPECT_GT(vertical.points[0].second, vertical.points[1].second) << "y must grow upwards";
    EXPECT_EQ(vertical.color, "#FF0000");
    EXPECT_FALSE(vertical.dashed);
    EXPECT_TRUE(paths.at("42").dashed) << "an entity on a frozen layer is drawn dashed";
}

TEST_F(SvgPicture, BulgeIsDrawnAsAFinelySampledArc)
{
    const auto paths = PathsOf(MakeSvg(db_, options_));
    const SvgPath& arc = paths.at("41");
    // The arc is written as short straight steps. With few of them the path would still pass the
    // radius check below at its points while looking like a polygon.
    ASSERT_GT(arc.points.size(), 40u);
    // A bulge of 1 from (10, 0) to (20, 0) is the half circle around (15, 0)
    // below the chord (counter-clockwise from the first vertex).
    const auto& first = arc.points.front();
    const auto& last = arc.points.back();
    // For a half circle the centre is the middle of the chord and the radius is half its length.
    // The chord is level, so either end gives the centre's y.
    const double cx = (first.first + last.first) / 2.0, cy = first.second;
    const double radius = (last.first - first.first) / 2.0;
    for (const auto& [x, y] : arc.points) {
        EXPECT_NEAR(std::hypot(x - cx, y - cy), radius, 0.02);
        EXPECT_GE(y, cy - 0.01) << "the arc must lie below the chord, which is down in the picture";
    }
}

TEST_F(SvgPicture, PiecesTakeAlternatingColoursAndTheRestIsGrey)
{
    // Handles from 0x50 on count as pieces, which splits the fixture into three pieces and the
    // older entities before them.
    options_.firstPieceHandle = 0x50;
    const std::string svg = MakeSvg(db_, options_);
    const auto paths = PathsOf(svg);
    // Entity 40 has colour 1 and is red in the plain picture. Here it must share its colour with
    // 41 and 42, so the grey overrides an entity's own colour.
    const std::string grey = paths.at("40").color;
    EXPECT_EQ(paths.at("41").color, grey);
    EXPECT_EQ(paths.at("42").color, grey);
    EXPECT_NE(paths.at("50").color, grey);
    EXPECT_NE(paths.at("50").color, paths.at("51").color);
    EXPECT_NE(paths.at("51").color, paths.at("52").color);
    // The first and third piece must differ too, so two colours taking turns would not do.
    EXPECT_NE(paths.at("50").color, paths.at("52").color);
    // Three pieces with two ends each give 6, so the ends that meet at x = 45 and x = 50 get a dot
    // from both sides. The circle entity adds none, being drawn as a path.
    EXPECT_EQ(Count(svg, "<circle "), 6) << "a dot at both ends of each piece";
}

TEST(SvgPictureEmpty, AnEmptyDrawingGivesAValidEmptyPicture)
{
    TestHost::reset();
    AcDbDatabase db;
    SvgOptions options;
    options.title = "Nothing & more";
    const std::string svg = MakeSvg(db, options);
    // rfind with position 0 can match at the very start alone, so this tests that the text begins
    // with the XML declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(Count(svg, "<path"), 0);
    EXPECT_NE(svg.find("Nothing &amp; more"), std::string::npos);
}

} // namespace
