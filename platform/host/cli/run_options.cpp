// Parsing corvane-run's command line: a few options, each taking one value,
// and the input drawing.
#include "run_options.h"

#include <sstream>

// Turns the argument list into a RunOptions in one left-to-right pass that stops at the first
// mistake, and holds the help text that main prints after such a mistake or on request. No file is
// opened here; names and handles are passed on as text.
std::string UsageText()
{
    return "usage: corvane-run [--select HANDLE,...] [--out OUT.json] [--svg-before B.svg] [--svg-after A.svg] "
           "IN.json\n"
           "\n"
           "Loads the drawing IN.json, selects every entity of its model space (or the entities with the given\n"
           "handles, hexadecimal as in the file), breaks the selected curves at their intersections as the\n"
           "CORVANE command does, and prints the command line, every notice and a summary.\n"
           "\n"
           "  --select HANDLE,...  select these entities, in this order, instead of all of model space\n"
           "  --out OUT.json       write the drawing after the break\n"
           "  --svg-before B.svg   write a picture of the drawing before the break\n"
           "  --svg-after A.svg    write a picture after the break, the new pieces in alternating colours\n"
           "  --help               show this text\n"
           "\n"
           "Exit status: 0 done, 1 a file could not be read or written or is not a valid drawing, 2 bad usage.\n";
}

std::optional<RunOptions> ParseRunOptions(int argc, const char* const* argv, std::string& error)
{
    RunOptions options;
    // Needed beside options.select, because the duplicate test must not depend on what the list
    // holds.
    bool selectGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Returning at once lets help work without an input drawing and leaves later arguments
            // unchecked; a mistake before it still wins.
            options.help = true;
            return options;
        }
        std::string* target = nullptr;
        if (arg == "--out")
            target = &options.output;
        else if (arg == "--svg-before")
            target = &options.svgBefore;
        else if (arg == "--svg-after")
            target = &options.svgAfter;
        if (target || arg == "--select") {
            // An empty value is refused because an empty target string means "not given yet" in
            // the duplicate test below.
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
                error = "option " + arg + " needs a value";
                return std::nullopt;
            }
            // Advancing i keeps the value from being read as an argument of its own, so "--out
            // --help" names a file "--help".
            const std::string value = argv[++i];
            if (target) {
                if (!target->empty()) {
                    error = "option " + arg + " is given twice";
                    return std::nullopt;
                }
                *target = value;
                continue;
            }
            if (selectGiven) {
                error = "option --select is given twice";
                return std::nullopt;
            }
            selectGiven = true;
            std::istringstream list(value);
            // "2A,,3B" fails on its empty middle item, while "2A," passes, since getline yields
            // nothing after a final comma.
            for (std::string handle; std::getline(list, handle, ',');) {
                if (handle.empty()) {
                    error = "option --select has an empty handle in \"" + value + "\"";
                    return std::nullopt;
                }
                // Whether the text is a hexadecimal handle is tested later, by NamedEntities in
                // main.cpp.
                options.select.push_back(handle);
            }
            if (options.select.empty()) {
                error = "option --select needs at least one handle";
                return std::nullopt;
            }
            continue;
        }
        // A lone "-" passes as an input name.
        if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (!options.input.empty()) {
            error = "only one input drawing can be given (" + options.input + ", " + arg + ")";
            return std::nullopt;
        }
        options.input = arg;
    }
    // Tested only after the loop, as the input may stand before, between or after the options.
    if (options.input.empty()) {
        error = "no input drawing given";
        return std::nullopt;
    }
    return options;
}
