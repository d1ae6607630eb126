// corvane-run: breaks the curves of a drawing file as the CORVANE command
// would, without Windows and without the dialog. See UsageText for the
// command line; exit status 0 done, 1 bad input or output file, 2 usage.
#include <cstdio>
#include <iostream>

#include "break_job.h"
#include "drawing/drawing_file.h"
#include "drawing/model_space.h"
#include "drawing/svg_writer.h"
#include "drawing/utf8_text.h"
#include "host/db_entity.h"
#include "host/test_host.h"
#include "run_options.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;

std::string Utf8(const std::wstring& text) { return drawing::Utf8FromWide(text); }

// The entities the command line names, in its order; throws DrawingError
// for a handle that names no entity of the drawing.
std::vector<AcDbObjectId> NamedEntities(AcDbDatabase& db, const RunOptions& options)
{
    std::vector<AcDbObjectId> ids;
    for (const std::string& text : options.select) {
        const auto handle = ParseHandleText(text);
        if (!handle)
            throw DrawingError("--select: \"" + text + "\" is not a handle (a hexadecimal number such as 2A)");
        AcDbObjectId id;
        AcDbEntity* entity = nullptr;
        if (db.getAcDbObjectId(id, /*createIfNotFound=*/false, AcDbHandle(*handle)) != Acad::eOk ||
            acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
            throw DrawingError(options.input + ": no entity has the handle " + text);
        entity->close();
        ids.push_back(id);
    }
    return ids;
}

void PrintReport(const BreakReport& report)
{
    // The log as the host's command line shows it, each line indented.
    std::cout << "Command line:\n";
    std::string line;
    for (const char c : Utf8(report.commandLine) + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty())
            std::cout << "  " << line << "\n";
        line.clear();
    }
    std::cout << "Notices: " << (report.notices.empty() ? "none" : std::to_string(report.notices.size())) << "\n";
    for (std::size_t i = 0; i < report.notices.size(); ++i)
        std::cout << "--- notice " << i + 1 << " ---\n" << Utf8(report.notices[i]) << "\n";
    std::cout << "Rule violations: " << (report.violations.empty() ? "none" : std::to_string(report.violations.size()))
              << "\n";
    for (const std::wstring& violation : report.violations)
        std::cout << "  " << Utf8(violation) << "\n";
    char time[32];
    std::snprintf(time, sizeof time, "%.3f s", report.seconds);
    std::cout << "curves selected: " << report.selected << ", copies: " << report.copies
              << ", groups: " << report.groups << ", pieces appended: " << report.piecesAppended
              << ", sources erased: " << report.sourcesErased << ", time: " << time << "\n";
}

int Run(const RunOptions& options)
{
    AcDbDatabase db;
    LoadDrawing(options.input, db);
    TestHost::setWorkingDatabase(&db);
    const std::vector<AcDbObjectId> picks = options.select.empty() ? ModelSpaceEntities(db) : NamedEntities(db, options);
    if (!options.svgBefore.empty()) {
        SvgOptions svg;
        svg.title = "Before: " + options.input;
        WriteSvg(db, options.svgBefore, svg);
    }
    const BreakReport report = RunBreakJob(db, picks);
    PrintReport(report);
    if (!options.output.empty())
        SaveDrawing(db, options.output);
    if (!options.svgAfter.empty()) {
        SvgOptions svg;
        svg.title = "After: " + options.input + " (new pieces in alternating colours)";
        svg.firstPieceHandle = report.firstNewHandle;
        WriteSvg(db, options.svgAfter, svg);
    }
    TestHost::setWorkingDatabase(nullptr);
    return kExitDone;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = ParseRunOptions(argc, argv, error);
    if (!options) {
        std::cerr << "corvane-run: " << error << "\n" << UsageText();
        return kExitUsage;
    }
    if (options->help) {
        std::cout << UsageText();
        return kExitDone;
    }
    try {
        return Run(*options);
    } catch (const DrawingError& e) {
        TestHost::setWorkingDatabase(nullptr);
        std::cerr << "corvane-run: " << e.what() << "\n";
        return kExitBadFile;
    } catch (const std::exception& e) {
        // Not expected (memory, the file system): still a message, not an abort.
        TestHost::setWorkingDatabase(nullptr);
        std::cerr << "corvane-run: " << e.what() << "\n";
        return kExitBadFile;
    }
}
