// The command-line host program end to end: its command line, its exit
// status and messages, and a break of the sample drawing, checked against the
// drawing it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct RunResult {
    int status = -1;
    std::string output; // stdout and stderr together
};

RunResult RunProgram(const std::string& arguments)
{
    const std::string command = std::string("'") + CORVANE_RUN_PROGRAM + "' " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct Summary {
    int selected = -1, copies = -1, groups = -1, appended = -1, erased = -1;
};

bool ParseSummary(const std::string& output, Summary& s)
{
    const std::size_t at = output.find("curves selected: ");
    return at != std::string::npos &&
           std::sscanf(output.c_str() + at,
                       "curves selected: %d, copies: %d, groups: %d, pieces appended: %d, sources erased: %d, time: ",
                       &s.selected, &s.copies, &s.groups, &s.appended, &s.erased) == 5;
}

json ReadJson(const fs::path& path)
{
    std::ifstream in(path);
    return json::parse(in);
}

const json& ModelSpace(const json& drawing)
{
    for (const json& block : drawing.at("blocks"))
        if (block.at("name") == "*Model_Space")
            return block.at("entities");
    throw std::runtime_error("no model space");
}

bool HasHandle(const json& entities, const std::string& handle)
{
    for (const json& e : entities)
        if (e.at("handle") == handle)
            return true;
    return false;
}

class CorvaneRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("corvane-run-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(CorvaneRun, CommandLineErrorsGiveTheirExitStatusAndMessage)
{
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string expected;
    };
    const std::string sample = Quoted(SAMPLE_DRAWING);
    const Case cases[] = {
        {"no input", "", 2, "corvane-run: no input drawing given\nusage: corvane-run"},
        {"unknown option", "--fast " + sample, 2, "corvane-run: unknown option --fast"},
        {"option without value", sample + " --out", 2, "option --out needs a value"},
        {"empty handle", "--select 100,,110 " + sample, 2, "option --select has an empty handle"},
        {"two inputs", sample + " " + sample, 2, "only one input drawing can be given"},
        {"help", "--help", 0, "usage: corvane-run [--select HANDLE,...]"},
        {"missing drawing", Quoted(dir_ / "none.json"), 1, (dir_ / "none.json").string() + ": cannot be opened"},
        {"folder for a drawing", Quoted(dir_), 1, dir_.string() + ": is a folder, not a drawing file"},
        {"not a handle", "--select 1G " + sample, 1, "--select: \"1G\" is not a handle"},
        {"handle of nothing", "--select 999 " + sample, 1, "no entity has the handle 999"},
        {"unwritable output", "--out " + Quoted(dir_ / "no" / "out.json") + " " + sample, 1,
         (dir_ / "no" / "out.json").string() + ": cannot be opened for writing"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunProgram(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.name << "\n" << r.output;
    }
}

TEST_F(CorvaneRun, BadDrawingIsReportedWithItsPlace)
{
    const fs::path bad = dir_ / "bad.json";
    std::ofstream(bad) << R"({"format": "corvane-drawing", "version": 1, "blocks": [{"name": "*Model_Space",
        "entities": [{"type": "circle", "center": [0, 0], "radius": 0}]}]})";
    const RunResult r = RunProgram(Quoted(bad));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(bad.string() + ": entity 1 of block \"*Model_Space\" (circle): field \"radius\" must be "
                                           "above 0"),
              std::string::npos)
        << r.output;
}

TEST_F(CorvaneRun, NamedLineAndCircleAreBrokenIntoTheirPieces)
{
    // The horizontal centre line crosses the central bore twice: three line
    // pieces and two arcs replace the two curves.
    const fs::path out = dir_ / "out.json";
    const RunResult r = RunProgram("--select 160,150 --out " + Quoted(out) + " " + Quoted(SAMPLE_DRAWING));
    ASSERT_EQ(r.status, 0) << r.output;
    Summary s;
    ASSERT_TRUE(ParseSummary(r.output, s)) << r.output;
    EXPECT_EQ(s.selected, 2);
    EXPECT_EQ(s.copies, 2);
    EXPECT_EQ(s.groups, 1);
    EXPECT_EQ(s.appended, 5);
    EXPECT_EQ(s.erased, 2);
    EXPECT_NE(r.output.find("Select objects to break:"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Notices: none"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Rule violations: none"), std::string::npos) << r.output;

    const json broken = ReadJson(out);
    const json& entities = ModelSpace(broken);
    EXPECT_FALSE(HasHandle(entities, "160"));
    EXPECT_FALSE(HasHandle(entities, "150"));
    // The input has no arc on "Holes" and no other line on y = 30: these are the pieces.
    int lines = 0, arcs = 0;
    for (const json& e : entities) {
        if (e.at("type") == "line" && e.at("start")[1] == 30.0 && e.at("end")[1] == 30.0) {
            ++lines;
            EXPECT_EQ(e.at("layer"), "Center") << e.dump();
            EXPECT_EQ(e.at("linetype"), "CENTER") << e.dump();
            EXPECT_EQ(e.at("linetypeScale"), 0.5) << e.dump();
        }
        if (e.at("type") == "arc" && e.at("layer") == "Holes") {
            ++arcs;
            EXPECT_EQ(e.at("lineweight"), 35) << e.dump();
            EXPECT_EQ(e.at("radius"), 12.0) << e.dump();
        }
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(arcs, 2);
}

TEST_F(CorvaneRun, SampleBreaksOnlyWithinEachPlaneAndOnUsableLayers)
{
    const fs::path out = dir_ / "broken.json", before = dir_ / "before.svg", after = dir_ / "after.svg";
    const RunResult r = RunProgram("--out " + Quoted(out) + " --svg-before " + Quoted(before) + " --svg-after " +
                            Quoted(after) + " " + Quoted(SAMPLE_DRAWING));
    ASSERT_EQ(r.status, 0) << r.output;
    Summary s;
    ASSERT_TRUE(ParseSummary(r.output, s)) << r.output;
    // Eighteen curves on usable layers; the text, the ellipse, the 3D
    // polyline and the curves on the locked and frozen layers are left out.
    EXPECT_EQ(s.selected, 18);
    EXPECT_EQ(s.copies, 18);
    // The plate's plane and the cover's plane; the non-planar spline joins none.
    EXPECT_EQ(s.groups, 2);
    EXPECT_GT(s.appended, s.erased);
    EXPECT_NE(r.output.find("layer name: \" Dims \""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("layer name: \" Hidden \""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Rule violations: none"), std::string::npos) << r.output;

    const json broken = ReadJson(out);
    const json& entities = ModelSpace(broken);
    const json input = ReadJson(SAMPLE_DRAWING);
    EXPECT_EQ(entities.size(), ModelSpace(input).size() - s.erased + s.appended);
    // Left alone: the non-planar spline, the locked and frozen curves and the other classes.
    for (const char* handle : {"1F0", "220", "230", "240", "250", "260"})
        EXPECT_TRUE(HasHandle(entities, handle)) << handle;
    // Split: the centre lines, the outline, the bore, the cover rectangle.
    for (const char* handle : {"160", "170", "100", "150", "200"})
        EXPECT_FALSE(HasHandle(entities, handle)) << handle;

    // The pieces of the horizontal centre line end where curves of its own
    // plane and on usable layers cross it (the plate's edges at 0 and 100, the
    // bore at 38 and 62, the notch at 92) and nowhere else: not at the frozen circle (34, 66),
    // the cover in the other plane (140, 180, and its circle at 160 +- 19.6)
    // or the non-planar spline.
    std::vector<double> ends;
    for (const json& e : entities)
        if (e.at("type") == "line" && e.at("layer") == "Center" && e.at("start")[1] == 30.0 && e.at("end")[1] == 30.0) {
            ends.push_back(e.at("start")[0]);
            ends.push_back(e.at("end")[0]);
        }
    auto near = [&](double x) {
        return std::any_of(ends.begin(), ends.end(), [x](double v) { return std::abs(v - x) < 1e-6; });
    };
    for (const double x : {-10.0, 0.0, 38.0, 62.0, 92.0, 100.0, 190.0})
        EXPECT_TRUE(near(x)) << "no piece of the centre line ends at x = " << x;
    for (const double x : {34.0, 66.0, 140.0, 180.0, 160.0 - std::sqrt(384.0), 160.0 + std::sqrt(384.0)})
        EXPECT_FALSE(near(x)) << "the centre line was broken at x = " << x;

    // The written drawing loads again, and a second break finds nothing left
    // to break: the pieces meet only at their ends.
    const RunResult again = RunProgram(Quoted(out));
    ASSERT_EQ(again.status, 0) << again.output;
    Summary second;
    ASSERT_TRUE(ParseSummary(again.output, second)) << again.output;
    EXPECT_EQ(second.selected, s.selected - s.erased + s.appended);
    EXPECT_EQ(second.appended, 0);
    EXPECT_EQ(second.erased, 0);

    for (const fs::path& picture : {before, after}) {
        std::ifstream in(picture);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("</svg>"), std::string::npos) << picture;
    }
}

} // namespace
