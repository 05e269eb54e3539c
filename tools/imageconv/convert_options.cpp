/*
 * Parses the command line into ConvertOptions, or into the text of the first fault found. Each
 * argument is a help switch, which ends parsing at once, an option as isOption recognises it, or
 * the single input file. Each option is checked for repeats, for a value where one is needed, and
 * for its range, with integer and edge doing the number parsing. After the loop, the input, the
 * output and a known output extension are required.
 */
#include "convert_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "file_io.h"
#include "image_file.h"

namespace imageconv {

namespace {

// The upper limit on a pixel edge. It applies both to pixel sizes given directly and to percent
// results, which Edge::of clamps to it.
constexpr int largestEdge = 65535;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// from_chars does not take a leading '+', so one is skipped here; a '-' is left for from_chars.
// The whole text must be a number: "12x" fails because stop != end, "" and "+" fail because begin
// == end, and a value outside int fails through the error code.
std::optional<int> integer(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    if (!text.empty() && text[0] == '+') ++begin;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A trailing p or P marks a percentage. Percentages are allowed from 1 to 100000, pixel edges from
// 1 to 65535. "50p" gives percent 50, while "0" and "0p" are rejected.
std::optional<Edge> edge(const std::string& text) {
    Edge result;
    std::string digits = text;
    if (!digits.empty() && (digits.back() == 'p' || digits.back() == 'P')) {
        result.percent = true;
        digits.pop_back();
    }
    const auto value = integer(digits);
    if (!value || *value < 1 || *value > (result.percent ? 100000 : largestEdge)) return std::nullopt;
    result.value = *value;
    return result;
}

// "/name" or "/name=value" where name is letters only; anything else is a file name (on systems
// where paths start with "/", "/tmp/a.bmp" is a file).
bool isOption(const std::string& argument, std::string& name, std::optional<std::string>& value) {
    // At least one character must follow the slash, so a bare "/" counts as a file name.
    if (argument.size() < 2 || argument[0] != '/') return false;
    const std::size_t equals = argument.find('=');
    // The name is the text between the slash and the first '='. "/resize=(1,2)" gives name
    // "resize" and value "(1,2)", and "/bright=" gives an empty value.
    const std::string word = argument.substr(1, equals == std::string::npos ? std::string::npos : equals - 1);
    // A name containing anything but letters, such as "/tmp/a.bmp", makes the argument a file name
    // rather than an option.
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isalpha(c); }))
        return false;
    name = lower(word);
    if (equals != std::string::npos) value = argument.substr(equals + 1);
    return true;
}

}  // namespace

// Pixels are returned unchanged. A percentage is rounded with llround, then clamped to 1..65535.
// For example, 333 at 50p is 166.5, which rounds to 167; 1 at 10p rounds to 0 and is raised to 1;
// 65535 at 200p is lowered to 65535.
int Edge::of(int inputEdge) const {
    if (!percent) return value;
    const long long scaled = std::llround(static_cast<double>(inputEdge) * value / 100.0);
    return static_cast<int>(std::clamp<long long>(scaled, 1, largestEdge));
}

std::variant<ConvertOptions, std::string> parseOptions(const std::vector<std::string>& arguments) {
    ConvertOptions options;
    std::vector<std::string> seen;
    for (const std::string& argument : arguments) {
        // Help wins as soon as it is reached, and any arguments after it go unchecked.
        if (argument == "--help" || argument == "-h" || argument == "/?" || lower(argument) == "/help") {
            options.help = true;
            return options;
        }
        std::string name;
        std::optional<std::string> value;
        if (!isOption(argument, name, value)) {
            // An empty argument fails isOption, since it is shorter than two characters, and would
            // otherwise become the input name.
            if (argument.empty()) return std::string("an empty argument is not a file name");
            if (!options.input.empty()) return "more than one input file: " + options.input + " and " + argument;
            options.input = argument;
            continue;
        }
        // Names are compared after lower-casing, so /Resize and /resize count as the same option.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) return "option /" + name + " is given twice";
        seen.push_back(name);

        // /resample must carry no value, so even "/resample=" is refused. The five value options
        // need a non-empty value. Unknown names pass both checks and reach the final else.
        const bool flag = name == "resample";
        if (flag && value) return "option /resample takes no value";
        if (!flag && (!value || value->empty()) &&
            (name == "ini" || name == "resize" || name == "bright" || name == "sharpen" || name == "convert"))
            return "option /" + name + " needs a value: /" + name + "=...";

        if (name == "resample") {
            options.resample = true;
        } else if (name == "ini") {
            options.ini = *value;
        } else if (name == "convert") {
            options.output = *value;
        } else if (name == "bright") {
            const auto n = integer(*value);
            if (!n || *n < -255 || *n > 255) return "/bright=" + *value + ": expected a whole number from -255 to 255";
            options.bright = *n;
        } else if (name == "sharpen") {
            const auto n = integer(*value);
            if (!n || *n < 1 || *n > 99) return "/sharpen=" + *value + ": expected a whole number from 1 to 99";
            options.sharpen = *n;
        } else if (name == "resize") {
            const std::string& text = *value;
            const std::size_t comma = text.find(',');
            std::optional<Edge> width, height;
            // Five characters is the shortest form, "(a,b)". For "(512,50p)" the comma is at 4,
            // giving width "512" and height substr(5, 3) = "50p". Any further comma stays in the
            // height text and fails integer.
            if (text.size() >= 5 && text.front() == '(' && text.back() == ')' && comma != std::string::npos) {
                width = edge(text.substr(1, comma - 1));
                height = edge(text.substr(comma + 1, text.size() - comma - 2));
            }
            if (!width || !height)
                return "/resize=" + text + ": expected (W,H) in pixels (1 to 65535) or (Np,Np) in percent";
            options.resize = std::make_pair(*width, *height);
        } else {
            return "unknown option " + argument + " (see --help)";
        }
    }
    // The input is reported missing before the output.
    if (options.input.empty()) return std::string("no input file given (see --help)");
    if (options.output.empty()) return std::string("no output file given: /convert=FILE (see --help)");
    // The same extension test that convert makes, done here so that a bad output name counts as a
    // command-line fault.
    if (!formatForPath(pathFromUtf8(options.output)))
        return "/convert=" + options.output + ": unknown format (use .bmp, .jpg, .jpeg, .tif or .tiff)";
    return options;
}

std::string usageText() {
    return R"(Usage: i_view32.exe INPUT [/ini=DIR] [/resize=(W,H)] [/resample] [/bright=N]
                    [/sharpen=N] /convert=OUTPUT

TileScenery's image converter: reads INPUT, changes it as the options say, and
writes the result to OUTPUT. It takes the command lines that the scenery build
gives its image converter.

  INPUT            a 24-bit Windows bitmap (read directly), or a JPEG, TIFF,
                   PNG, GIF or other bitmap
  /ini=DIR         the converter's settings folder; accepted, nothing is kept
  /resize=(W,H)    resize to W x H pixels (1 to 65535 each)
  /resize=(Np,Np)  resize to N percent of the input's width and height; the
                   two edges may mix pixels and percent, e.g. (512,50p)
  /resample        resize with a Lanczos filter of three lobes (sharp, no
                   blocks); without it each pixel takes the nearest input pixel
  /bright=N        add N (-255 to 255) to each colour channel, clamped to 0..255
  /sharpen=N       sharpen with strength N (1 to 99): an unsharp mask over the
                   3 x 3 neighbourhood; each channel value v becomes
                   v + N/20 * (v - blur), clamped to 0..255, where blur is the
                   binomial average (1 2 1 / 2 4 2 / 1 2 1, over 16) around the
                   pixel. Flat areas stay as they are; /sharpen=10 lifts the
                   contrast of fine detail by half, /sharpen=20 doubles it.
  /convert=OUTPUT  the file to write; its extension chooses the format:
                   .bmp (24-bit bitmap), .jpg or .jpeg (JPEG, quality 90),
                   .tif or .tiff (TIFF). OUTPUT may be INPUT itself.

Options may stand in any order and letter case; they apply in the order
resize, bright, sharpen. The output is written under a temporary name beside
OUTPUT and renamed when complete, so a failed run leaves every file as it was.

Exit status: 0 when OUTPUT has been written; 1 when INPUT cannot be read or
OUTPUT cannot be written; 2 for a bad command line. A failure prints one line
on standard error.
)";
}

}  // namespace imageconv
