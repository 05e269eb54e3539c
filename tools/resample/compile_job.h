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

// A mask channel as the imagery source names it: "S.C", channel C of source S.
struct ChannelRef {
    std::string text;
    int source = 0;
    int channel = 0;
};

// Everything the compiler takes from a control file of one of the kinds the build writes: a single
// bitmap source ("Type = BMP"), or a multi-source file ("Type = MultiSource", 2 to 8 sources):
// bitmaps ("Layer = Imagery"), one per picture of the year (seasons, night) with its Variation,
// and TIFF masks ("Layer = None") that every bitmap names alike as its Channel_BlendMask or
// Channel_LandWaterMask. The blend mask lies beside the bitmaps (masked blocks) or in the shipped
// masks (edge-ring blocks); the land/water mask beside them. Between them the bitmaps show each of
// the twelve months exactly once, and the night at most once.
struct CompileJob {
    std::string type;                        // "BMP" or "MultiSource"
    ControlSource imagery;                   // the first bitmap source
    std::vector<ControlSource> moreImagery;  // the others, in the file's order
    std::optional<ControlSource> mask;       // the source Channel_BlendMask names
    std::optional<ChannelRef> blendChannel;
    std::optional<ControlSource> water;  // the source Channel_LandWaterMask names
    std::optional<ChannelRef> waterChannel;
    std::string nullValue;        // "r,g,b"
    double blendMaskChannel = 0;  // Channel_BlendMask as a number, for the record
    std::string destDir;
    std::string destBaseFileName;
    int compressionQuality = 0;
    std::string lod;  // "5,15"; empty when the file has no LOD line
};

// Checks that every key the compiler needs is present and well formed. Throws CompileError naming
// the section and key.
CompileJob readCompileJob(const ControlFile& file);

}  // namespace resample
