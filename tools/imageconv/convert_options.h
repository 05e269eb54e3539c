#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace imageconv {

// One edge of /resize=(W,H): pixels, or a percentage of the input's edge.
struct Edge {
    int value = 0;
    bool percent = false;
    int of(int inputEdge) const;  // the resulting edge in pixels, at least 1
};

// What one command line asks for. Paths are UTF-8.
struct ConvertOptions {
    std::string input;
    std::string output;              // /convert=FILE
    std::optional<std::string> ini;  // /ini=DIR, the settings folder: accepted, nothing is kept there
    std::optional<std::pair<Edge, Edge>> resize;
    bool resample = false;
    std::optional<int> bright;   // -255..255
    std::optional<int> sharpen;  // 1..99
    bool help = false;
};

// Reads the arguments after the program name. Options start with "/" and a name of letters only,
// in any letter case ("/resize=(200p,200p)"); the one other argument is the input file. On a bad
// command line the result is the text of the fault.
std::variant<ConvertOptions, std::string> parseOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string usageText();

}  // namespace imageconv
