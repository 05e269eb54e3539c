#pragma once

#include <optional>
#include <string>
#include <vector>

#include "control_file.h"

namespace resample {

// One source of a control file, its keys checked.
struct ControlSource {
    std::string section;  // "Source", "Source1", "Source2"
    std::string type;     // "BMP" or "TIFF"
    std::string sourceDir;
    std::string sourceFile;
    double ulxMap = 0;
    double ulyMap = 0;
    double xdim = 0;
    double ydim = 0;
    int nrows = 0;
    int ncols = 0;
    std::string variation;  // of an imagery source: "All", "Day", "Night" or month names "March,April,May"
};

// Everything the compiler takes from a control file of one of the kinds the build writes: a single
// bitmap source ("Type = BMP"), or several sources ("Type = MultiSource"): bitmaps, one per
// picture of the year (seasons, night) with its Variation, and perhaps one blend mask ("Layer =
// None"), which lies beside the bitmaps (masked blocks) or in the shipped masks (edge-ring blocks)
// and which every bitmap names as its Channel_BlendMask. Between them the bitmaps show each of the
// twelve months exactly once, and the night at most once.
struct CompileJob {
    std::string type;  // "BMP" or "MultiSource"
    ControlSource imagery;                    // the first bitmap source
    std::vector<ControlSource> moreImagery;  // the others, in the file's order
    std::optional<ControlSource> mask;
    std::string nullValue;        // "r,g,b"
    double blendMaskChannel = 0;  // MultiSource only
    std::string destDir;
    std::string destBaseFileName;
    int compressionQuality = 0;
    std::string lod;  // "5,15"; empty when the file has no LOD line
};

// Checks that every key the compiler needs is present and well formed. Throws CompileError naming
// the section and key.
CompileJob readCompileJob(const ControlFile& file);

}  // namespace resample
