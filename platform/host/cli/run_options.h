// The command line of corvane-run.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RunOptions {
    std::string input;
    // Handles of the entities to select, as written on the command line
    // (hexadecimal); empty for every entity of model space.
    std::vector<std::string> select;
    std::string output;
    std::string svgBefore;
    std::string svgAfter;
    bool help = false;
};

// The usage text, ending with a line break.
std::string UsageText();

// The options of argv; on a malformed command line, nothing, with the reason
// in error.
std::optional<RunOptions> ParseRunOptions(int argc, const char* const* argv, std::string& error);
