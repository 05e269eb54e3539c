#pragma once

#include <optional>
#include <string>
#include <vector>

namespace resample {

// One source of a compiled block: the georeference and sizes as the control file states them, and
// what the picture file actually held.
struct RecordSource {
    std::string sourceFile;
    double ulxMap = 0;
    double ulyMap = 0;
    double xdim = 0;
    double ydim = 0;
    int nrows = 0;
    int ncols = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::string checksum;
    std::string variation;  // of a bitmap: the months (or "Night") it shows; "All" or empty: the whole year
};

// What the stand-in writes as DestDir/DestBaseFileName.bgl (read back by ts-bgl-record).
struct Record {
    std::string controlFile;
    std::string type;
    std::string destBaseFileName;
    int compressionQuality = 0;
    std::string lod;
    std::string nullValue;
    RecordSource imagery;
    std::vector<RecordSource> moreImagery;  // the other pictures of the year: [Imagery2], [Imagery3] ...
    std::optional<RecordSource> mask;
    double blendMaskChannel = 0;
    std::optional<RecordSource> water;  // the land/water mask, when the file names one
    std::string landWaterMaskChannel;   // "S.C" as written
};

// The record as CR LF text.
std::string recordText(const Record& record);

}  // namespace resample
